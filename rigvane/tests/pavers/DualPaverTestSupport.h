// What the dual paver tests share: machine files built from the header's four choices and a few
// records, and a paver of the tests' own that makes its screed and ties it in, as the paver
// classes do.
#pragma once

#include "dovrel/implement/Screed.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/can/Vurmel.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/sensor/SensorClock.h"
#include "platform/base/CodePage.h"
#include "rigvane/pavers/DualPaver.h"
#include "rigvane/tests/support/HostObjectSeed.h"
#include "morvath/Geo7PTrans.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoRoadIterator.h"

#include <array>
#include <atomic>
#include <utility>
#include <mutex>
#include <optional>
#include <string>

#include <memory>
#include <vector>

namespace papertest {}

namespace pavertest {

// A receiver record of the file (name, link kind; a serial cable on COM<comPort> at 115200 baud
// when comPort is given).
struct ReceiverRecord {
  CString name;
  CString connection = L"Undefined";
  int comPort = 0;
};

// A total-station record of the file.
struct StationRecord {
  CString name;
  int componentType = 0;
  bool inUse = true;
};

struct PaverFileSpec {
  // The header's machine type; a machine of the factory's list seeds the host-object fuzz target.
  CString machineType = L"Test Paver";
  // The header's sensor type: the paver's sensor family.
  CString sensorFamily = L"GPS";
  // The header's sensor input: the slope system chosen on the options page.
  CString slopeSystem = L"None";
  SensorMountPoint mount = SMP_DUAL_SENSORS;
  CString positionInput = L"Generic";
  CString controlType = L"Gomaco G+";
  CString propulsion = L"2Track";
  std::vector<ReceiverRecord> receivers;
  std::vector<StationRecord> stations;
  bool hasTervasc = false;
  XMLTervascLPS tervasc;
  bool hasPaver = false;
  XMLPaver paver;
  double screedWidth = 3.0;
};

inline std::unique_ptr<CXMLMachineFile> PaverFile(const PaverFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = spec.machineType;
  header.Name = L"Paver 3";
  header.CurrentSensorType = spec.sensorFamily;
  header.CurrentSensorInput = spec.slopeSystem;
  header.CurrentMountPoint = IdentifierFromSensorMountPoint(spec.mount);
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentControlType = spec.controlType;
  file->CreateHeader(header);
  file->ModifyHeader(header, 0);
  XMLPropulsion propulsion;
  propulsion.Type = spec.propulsion;
  file->CreateRecord(propulsion);
  XMLImplement screed;
  screed.Name = CScreed::StaticIdentifier();
  screed.Type = CScreed::StaticIdentifier();
  screed.Width = spec.screedWidth;
  file->CreateRecord(screed);
  for (const ReceiverRecord& receiver : spec.receivers) {
    XMLGPS record;
    record.Name = receiver.name;
    record.Type = L"GPS";
    record.MountedOn = receiver.name;
    record.Comms.ConnectionType = receiver.connection;
    if (receiver.comPort > 0) {
      record.Comms.ConnectionType = L"Serial Cable";
      record.Comms.ComPortNum = static_cast<BYTE>(receiver.comPort);
      record.Comms.BaudRate = {};
      record.Comms.BaudRate[0] = 115200;
      record.Comms.BaudRateIndex = 0;
    }
    file->CreateRecord(record);
  }
  for (const StationRecord& station : spec.stations) {
    XMLTotalStation record;
    record.Name = station.name;
    record.Type = L"TotalStation";
    record.MountedOn = station.name;
    record.McComponentType = station.componentType;
    record.InUse = station.inUse;
    file->CreateRecord(record);
  }
  if (spec.hasPaver)
    file->CreateRecord(spec.paver);
  if (spec.hasTervasc)
    file->CreateRecord(spec.tervasc);
  if (spec.machineType != L"Test Paver")
    rigvanetest::LeaveHostObjectSeed(platform::ToUtf8(spec.machineType) + "-" + platform::ToUtf8(spec.sensorFamily) +
                                         "-" + platform::ToUtf8(spec.positionInput) + "-" +
                                         platform::ToUtf8(spec.controlType) + "-" + platform::ToUtf8(spec.propulsion),
                                     *file);
  return file;
}

// A clock the test moves (the machine's clock seam).
class PaverClock : public CSensorClock {
public:
  DWORD TickCount() const override { return tick.load(); }
  std::atomic<DWORD> tick{1000};
};

// A receiver whose position and validity the test sets.
class FixedReceiver : public CGPS {
public:
  FixedReceiver(const CString& name, CXMLMachineFile& file, HANDLE event) : CGPS(name, file, event) {}
  bool GetPosition(CGeoPoint& out) override
  {
    out = position;
    return valid;
  }
  bool PositionDataValid(CString&, bool) override { return valid; }
  bool PositionDataValid(bool) override { return valid; }
  double AdditionalElevationOffset() override { return elevationOffset; }
  bool SetElevationOffset(double offset) override
  {
    elevationOffset = offset;
    return true;
  }
  void UpdateSlopeOffset(double offset) override { slopeOffset = offset; }
  void SetControllerConnected(bool connected) override
  {
    controllerConnected = connected;
    CGPS::SetControllerConnected(connected);
  }
  int controllerConnected = -1; // -1: never told
  double PosVelocityN() override { return velocityN; }
  double PosVelocityE() override { return velocityE; }
  double velocityN = 0.0;
  double velocityE = 0.0;
  // Nothing to connect to: the connect thread ends at once.
  bool OpenSensorComms(bool) override { return true; }
  CGeoPoint position{0.0, 0.0, 0.0};
  bool valid = false;
  double elevationOffset = 0.0;
  double slopeOffset = 2e-308;
};

// One call of the screed's placement or side assignment.
struct ScreedCall {
  std::string what; // "trans" or "status"
  CString name;     // the sensor's name
  double north = 0.0, east = 0.0, elevation = 0.0;
  bool left = false; // status: the first side
};

// A screed that records its placements, side assignments and right-side sends, and whose two
// named points the test sets.
class RecordingScreed : public CScreed {
public:
  explicit RecordingScreed(CXMLMachineFile& file) : CScreed(CScreed::StaticIdentifier(), file) {}
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override
  {
    CScreed::UpdateTrans(position, name, mainSlope, secondSlope, flag, c, d);
    std::lock_guard hold(lock);
    calls.push_back({"trans", name, position.Northing(), position.Easting(), position.Elevation(), false});
  }
  void SetStatus(CPositionSensor* sensor, bool left) override
  {
    CScreed::SetStatus(sensor, left);
    std::lock_guard hold(lock);
    calls.push_back({"status", sensor ? sensor->Name() : CString(), 0.0, 0.0, 0.0, left});
  }
  bool SetElevationLeft(double error) override
  {
    leftElevations.push_back(error);
    return CScreed::SetElevationLeft(error);
  }
  bool SetElevationRight(double error) override
  {
    rightElevations.push_back(error);
    return CScreed::SetElevationRight(error);
  }
  void SetStopped(bool stopped) override
  {
    lastStopped = stopped;
    CScreed::SetStopped(stopped);
  }
  std::vector<double> leftElevations, rightElevations; // the test's thread only
  // The sides' elevation errors of the last cycle, as the test sets them (the screed's own
  // when not set).
  std::optional<double> leftError, rightError;
  double GetLeftElevation() override { return leftError ? *leftError : CScreed::GetLeftElevation(); }
  // The sides' in-design state as the test sets it (the screed's own when not set).
  std::optional<bool> leftIn, rightIn;
  bool LeftInDesign() override { return leftIn ? *leftIn : CScreed::LeftInDesign(); }
  bool RightInDesign() override { return rightIn ? *rightIn : CScreed::RightInDesign(); }
  double GetRightElevation() override { return rightError ? *rightError : CScreed::GetRightElevation(); }
  int lastStopped = -1;
  bool SendControlDataRight() override
  {
    ++rightSends;
    return CScreed::SendControlDataRight();
  }
  bool GetPOI(CString name, CGeoPoint& point, bool transform) override
  {
    if (name == L"Implement Left") {
      point = leftPoint;
      return true;
    }
    if (name == L"Implement Right") {
      point = rightPoint;
      return true;
    }
    return CScreed::GetPOI(name, point, transform);
  }
  std::vector<ScreedCall> Calls()
  {
    std::lock_guard hold(lock);
    return calls;
  }
  void Clear()
  {
    std::lock_guard hold(lock);
    calls.clear();
    rightSends = 0;
  }
  std::mutex lock;
  std::vector<ScreedCall> calls;
  std::atomic<int> rightSends{0};
  CGeoPoint leftPoint{0.0, 0.0, 0.0};
  CGeoPoint rightPoint{0.0, 0.0, 0.0};
  // The sides' frames as the test sets them (the screed's own when not set).
  std::optional<CGeo7PTrans> leftTrans, rightTrans;
  CGeo7PTrans* LeftTrans() override { return leftTrans ? &*leftTrans : CScreed::LeftTrans(); }
  // Set: the screed has no right frame at all.
  bool withoutRightTrans = false;
  CGeo7PTrans* RightTrans() override
  {
    if (withoutRightTrans)
      return nullptr;
    return rightTrans ? &*rightTrans : CScreed::RightTrans();
  }
};

// A two-track propulsion that keeps the radii and cross-tracks the steering hands it.
class RecordingTwoTrack : public C2Track {
public:
  explicit RecordingTwoTrack(CXMLMachineFile& file) : C2Track(file) {}
  bool ChangeXTrackRadii(double frontError, double frontRadius, double rearError, double rearRadius) override
  {
    ++radiiCalls;
    radii = {frontError, frontRadius, rearError, rearRadius};
    return C2Track::ChangeXTrackRadii(frontError, frontRadius, rearError, rearRadius);
  }
  bool SetSteerRadius(double radius) override
  {
    steerRadius = radius;
    return C2Track::SetSteerRadius(radius);
  }
  int radiiCalls = 0;
  std::array<double, 4> radii{}; // front cross-track, front radius, rear cross-track, rear radius
  double steerRadius = 2e-308;
};

// The curvature, stationing, design elevation, side elevation and cross slope, bar and stop sends
// of the Gomaco G+ controller,
// kept in order (the frames still go out as the controller makes them).
class RecordingGPlus : public CGomacoGPlus {
public:
  explicit RecordingGPlus(CXMLMachineFile& file) : CGomacoGPlus(file) {}
  // The link goes to the CAN emulator's port pair at `base` (a test peer's).
  void UsePortBase(WORD base)
  {
    m_emulatorPortBase = base;
    m_emulatorReadWaitMs = 10;
  }
  struct Curvature {
    int position;
    double radius, distance;
  };
  void SetCurvature(SteeringControlPosition position, double first, double second) override
  {
    curvatures.push_back({position, first, second});
    CGomacoGPlus::SetCurvature(position, first, second);
    ++curvatureSends; // last: a test that sees the count may read what came before it
  }
  std::atomic<int> curvatureSends{0};
  void SetStationing(SteeringControlPosition position, double station) override
  {
    stations.emplace_back(position, station);
    CGomacoGPlus::SetStationing(position, station);
  }
  void SetDesignElevation(SteeringControlPosition position, double elevation) override
  {
    designs.emplace_back(position, elevation);
    CGomacoGPlus::SetDesignElevation(position, elevation);
  }
  void SendInsertBarsPacket(BYTE bars) override
  {
    bars_.push_back(bars);
    CGomacoGPlus::SendInsertBarsPacket(bars);
  }
  void SendSteeringStopPacket() override
  {
    ++steeringStops;
    CGomacoGPlus::SendSteeringStopPacket();
  }
  void SendElevationStopPacket() override
  {
    ++elevationStops;
    CGomacoGPlus::SendElevationStopPacket();
  }
  void SetImplementElevation(ImplementControlPosition position, double error, bool flag) override
  {
    elevations.emplace_back(position, error);
    CGomacoGPlus::SetImplementElevation(position, error, flag);
    ++(position == 1 ? rightElevationSends : leftElevationSends); // last, as curvatureSends
  }
  std::atomic<int> leftElevationSends{0}, rightElevationSends{0};
  void SetImplementCrossSlope(ImplementControlPosition position, double angle, bool flag) override
  {
    crossSlopes.emplace_back(position, angle);
    CGomacoGPlus::SetImplementCrossSlope(position, angle, flag);
  }
  std::vector<std::pair<int, double>> elevations, crossSlopes; // (side, value)
  int elevationStops = 0;
  std::vector<Curvature> curvatures;
  std::vector<std::pair<int, double>> stations;
  std::vector<std::pair<int, double>> designs;
  std::vector<int> bars_;
  int steeringStops = 0;
};

// The Wirtgen SP controller's steering, stationing and elevation sends, kept in order.
class RecordingWirtgenSP : public CWirtgenSP {
public:
  explicit RecordingWirtgenSP(CXMLMachineFile& file) : CWirtgenSP(file) {}
  void SetSteerRadius(SteeringControlPosition position, double radius) override
  {
    radii.emplace_back(position, radius);
    CWirtgenSP::SetSteerRadius(position, radius);
  }
  void SetStationing(SteeringControlPosition position, double station) override
  {
    stations.emplace_back(position, station);
    CWirtgenSP::SetStationing(position, station);
  }
  void SetImplementElevation(ImplementControlPosition position, double value, bool flag) override
  {
    elevations.emplace_back(position, value);
    CWirtgenSP::SetImplementElevation(position, value, flag);
  }
  void SendElevationData() override
  {
    ++elevationSends;
    CWirtgenSP::SendElevationData();
  }
  void Send3DID() override
  {
    ++identifications;
    CWirtgenSP::Send3DID();
  }
  std::vector<std::pair<int, double>> radii, stations, elevations;
  int elevationSends = 0;
  int identifications = 0;
};

// The "CMI" network controller's elevation writes, kept in order.
class RecordingCMI : public CVurmel {
public:
  explicit RecordingCMI(CXMLMachineFile& file) : CVurmel(L"CMI", file, false, true) {}
  void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) override
  {
    elevations.emplace_back(position, elevation);
    CVurmel::SetImplementElevation(position, elevation, flag);
  }
  std::vector<std::pair<int, double>> elevations;
};

// A paver of class `Paver` (a dual paver or one built on it) that can put a recording controller
// in place of its own, used through the same interfaces (steering and slope as the controller
// has them).
template <class Paver> class RecordingControllerSwap : public Paver {
public:
  using Paver::Paver;
  template <typename Controller> Controller* UseRecordingController(CXMLMachineFile& file)
  {
    auto* controller = new Controller(file);
    CControlInterface* old = this->m_paverController;
    for (CControlInterface*& listed : this->m_controlInterfaces)
      if (listed == old)
        listed = controller;
    this->m_paverController = controller;
    this->m_steeringControl = controller;
    this->m_slopeControl = controller;
    this->m_controllerSlopeChannels.clear();
    delete old;
    this->m_propulsion->SetControlInterface(controller);
    this->SetupScreed();
    return controller;
  }
  RecordingGPlus* UseRecordingGPlus(CXMLMachineFile& file) { return UseRecordingController<RecordingGPlus>(file); }
};

// A paver that makes its screed from the file and ties it to the sensors, as a paver class does.
class TestPaver : public RecordingControllerSwap<CDualPaver> {
public:
  TestPaver(const CString& name, CXMLMachineFile& file) : RecordingControllerSwap(name, file)
  {
    m_screed = recording = new RecordingScreed(file);
    SetupScreed();
  }
  RecordingScreed* recording = nullptr;
  // The site's conditions for control (a site, its leave and localization) stand in here.
  bool conditionNotMet = false;
  bool CalcControlConditionNotMet() override { return conditionNotMet; }
  // The averaging switches of the sides (-1: the machine's answer) and the machine's bearing
  // (2e-308: the machine's).
  int averageLeft = -1, averageRight = -1;
  bool AverageOnLeft() override { return averageLeft < 0 ? CDualPaver::AverageOnLeft() : averageLeft == 1; }
  bool AverageOnRight() override { return averageRight < 0 ? CDualPaver::AverageOnRight() : averageRight == 1; }
  double bearing = 2e-308;
  double Bearing() override { return bearing == 2e-308 ? CDualPaver::Bearing() : bearing; }
  using CDualPaver::AverageDesign;
  CGeoRoadIterator* LeftRoad() const { return m_leftRoadIt; }

  // Puts receivers whose positions the test sets in place of the paver's primary and secondary
  // receivers (those it has), keeping their names, sides and events.
  void UseFixedReceivers(CXMLMachineFile& file)
  {
    const auto replace = [&](CGPS*& receiver, FixedReceiver*& fixed, CPositionSensor*& role) {
      if (!receiver)
        return;
      fixed = new FixedReceiver(receiver->Name(), file, receiver == m_primaryGPS ? m_positionEvent : m_rightPositionEvent);
      fixed->SetMountPosition(receiver->MountPosition());
      fixed->SetIsHeadingOnly(receiver->IsHeadingOnly());
      for (CPositionSensor*& listed : m_positionSensors)
        if (listed == receiver)
          listed = fixed;
      if (role == receiver)
        role = fixed;
      delete receiver;
      receiver = fixed;
    };
    replace(m_primaryGPS, fixedPrimary, m_primarySensor);
    replace(m_secondaryGPS, fixedSecondary, m_secondarySensor);
    SetupScreed();
  }
  FixedReceiver* fixedPrimary = nullptr;
  FixedReceiver* fixedSecondary = nullptr;

  // Puts a recording two-track in place of the paver's own (a two-track paver's).
  RecordingTwoTrack* UseRecordingTwoTrack(CXMLMachineFile& file)
  {
    auto* track = new RecordingTwoTrack(file);
    track->SetAllowAlignmentSteering(false);
    track->SetControlInterface(m_steeringControl);
    delete m_twoTrack;
    m_twoTrack = track;
    m_propulsion = track;
    return track;
  }
  // The machine's own answers the paver's side answers fall back on.
  double MachineCutFill(bool right) { return right ? CMachine::RightCutFill() : CMachine::LeftCutFill(); }
  double MachineRightGradeOffset() { return CMachine::RightGradeElevationOffset(); }
  void MachineRightBump(int clicks) { CMachine::RightElevationSetpointBump(clicks); }
  // The 3D status reports of the slope button.
  std::atomic<int> slopeStatusReports{0};
  void Send3DStatusToSlopeButton() override
  {
    ++slopeStatusReports;
    CDualPaver::Send3DStatusToSlopeButton();
  }
  // Stations of the test's own as the two active Tervasc stations (the test keeps them).
  void UseActiveStations(CPositionSensor* primary, CPositionSensor* secondary)
  {
    m_primaryLPS = primary;
    m_secondaryLPS = secondary;
  }
  void SetAuxController(CImplementControlInterface* controller) { m_controllerAux = controller; }
  void SetPrismTolerance(double tolerance) { m_lpsPrismSeparationTolerance = tolerance; }
  using CDualPaver::CheckPrismSeparation;
  void SetStationing(double station) { m_station = station; }
  double Stationing() const { return m_station; }
  double BodyCrossTrack() const { return m_bodyCrossTrack; }
  CString Identifier() const override { return L"Test Paver"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  // Each simulator the simulator start made, with what it was made with.
  struct Made {
    CPositionSensor* sensor;
    HANDLE event;
    CGeoPoint point;
    std::vector<CPositionSensorSimulator*> group;
  };
  std::vector<Made> made;
  using CMachine::SetSimulatorActive;
  // Whether the control loop was held at each save of the machine file.
  std::vector<bool> heldAtSave;
  bool SaveXML(bool reapply) override
  {
    heldAtSave.push_back(ControlLoopInhibited());
    return CDualPaver::SaveXML(reapply);
  }
  using CDualPaver::SaveXML;
  int CallDualCalibrateSubMenus(int firstId, MenuTree& menu) { return GetDualCalibrateSubMenus(firstId, menu); }
  double BodyCrossSlope() const { return m_crossSlope; }
  double BodyMainSlope() const { return m_mainSlope; }
  // Stations of the test's making as the first station and its standby (the paver owns them),
  // `primary` (when given) as the primary sensor.
  // (null keeps a member as it is).
  void UseLeftStations(CTotalStation* first, CTotalStation* standby, CPositionSensor* primary)
  {
    const auto replace = [&](CTotalStation*& member, CTotalStation* station) {
      if (!station)
        return;
      CPositionSensor* old = member;
      for (CPositionSensor*& listed : m_positionSensors)
        if (old && listed == old)
          listed = station;
      for (CPositionSensor** role : {&m_primarySensor, &m_secondarySensor, &m_primaryLPS, &m_secondaryLPS})
        if (old && *role == old)
          *role = station;
      m_standbySensors.erase(old);
      delete member;
      member = station;
    };
    replace(m_leftTS, first);
    replace(m_leftStandbyTS, standby);
    if (primary)
      m_primarySensor = primary;
  }
  // Stations of the test's making as the four stations (the paver owns them; null leaves none),
  // each in the machine's sensor list.
  void UseAllStations(CTotalStation* left, CTotalStation* leftStandby, CTotalStation* right,
                      CTotalStation* rightStandby)
  {
    const auto place = [&](CTotalStation*& member, CTotalStation* station) {
      CPositionSensor* old = member;
      bool listed = false;
      for (CPositionSensor*& entry : m_positionSensors)
        if (old && entry == old) {
          entry = station;
          listed = true;
        }
      if (!listed && station)
        m_positionSensors.push_back(station);
      for (CPositionSensor** role : {&m_primarySensor, &m_secondarySensor, &m_primaryLPS, &m_secondaryLPS})
        if (old && *role == old)
          *role = station;
      m_standbySensors.erase(old);
      delete member;
      member = station;
    };
    place(m_leftTS, left);
    place(m_leftStandbyTS, leftStandby);
    place(m_rightTS, right);
    place(m_rightStandbyTS, rightStandby);
  }
  // A 2D sensor of the test's (which keeps it) in the machine's list.
  void Add2DSensor(C2DElevationSensor* sensor) { m_2DElevationSensors.push_back(sensor); }
  // The error text the paver shows (its own when not set).
  std::optional<CString> errorText;
  CString GetErrorMessage() override { return errorText ? *errorText : CDualPaver::GetErrorMessage(); }
  void SimulatorMade(CPositionSensor* sensor, HANDLE event, const CGeoPoint& point,
                     const std::vector<CPositionSensorSimulator*>& group) override
  {
    made.push_back({sensor, event, point, group});
  }

  // The protected parts a test reads.
  CPositionSensor* Primary() const { return m_primarySensor; }
  CPositionSensor* Secondary() const { return m_secondarySensor; }
  CImplement* CurrentImplement() const { return m_implement; }
  CPropulsion* CurrentPropulsion() const { return m_propulsion; }
  const std::vector<CPositionSensor*>& SensorList() const { return m_positionSensors; }
  const std::vector<CControlInterface*>& Controllers() const { return m_controlInterfaces; }
  double Length() const { return m_bodyLength; }
  double Width() const { return m_bodyWidth; }
  unsigned& CurrentMode() { return m_currentCombination; }
  CSensorButtonList*& ButtonList() { return m_sensorButtonList; }
  unsigned DefaultMode() const { return m_defaultCombination; }
  void SetStation(double station) { m_station = station; }
  std::map<CString, unsigned>& OnlineTimes() { return m_lpsStateA; }
  std::map<CString, unsigned>& OfflineTimes() { return m_lpsStateB; }
  void SetPrismSeparationError(bool on) { m_prismSeparationError = on; }
  double& LeftDesignCross() { return m_leftDesignXSlope; }
  bool Is2DSensorListEmpty() const { return m_2DElevationSensors.empty(); }
  // Whether an event pass placed the screed's right side from a sensor (a test stands for one).
  bool& RightSidePlaced() { return m_rightSidePlaced; }
  void SetSendOnTimeout(bool on) { m_sendOnTimeout = on; }
  using CMachine::SetEventClock;
};

inline std::unique_ptr<TestPaver> MakePaver(const PaverFileSpec& spec)
{
  auto file = PaverFile(spec);
  return std::make_unique<TestPaver>(L"Paver 3", *file);
}

// A paver made as the machine factory makes one: built from its file, then brought up to date
// from it. The file stays with the paver.
struct MadePaver {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestPaver> paver;
};

inline MadePaver MakePaverFromFile(const PaverFileSpec& spec)
{
  MadePaver made;
  made.file = PaverFile(spec);
  made.paver = std::make_unique<TestPaver>(L"Paver 3", *made.file);
  made.paver->UpdateParametersFromXML(*made.file);
  return made;
}

} // namespace pavertest
