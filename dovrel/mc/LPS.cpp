/*
 * Runs a robotic total station through a component of the control box's runtime: commands leave as
 * named operations with angles in degrees, and results come back as metadata and position records.
 * Metadata supplies angles, distance and tracking state, from which lock and validity follow;
 * position records supply the coordinates for new positions. OpenSensorComms binds both ports and
 * waits for metadata before it reports a station in use as connected. Handlers, connect loop and
 * callers share state through atomics and small locks, and the destructor stops the loop and the
 * handlers before it frees anything.
 */
#include "dovrel/mc/LPS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/LPSDiagnosticsDlg.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/TSElevationControlButton.h"
#include "runtime_client/Component.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <json/value.h>

#include <cmath>

namespace mc {

namespace {

// Radians per degree, as the component's angles are converted.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
// The component's solution status of a usable position.
constexpr int kSolutionFixed = 6;
// Tracking status of the component: tracking with distance, and waiting for the prism with
// positioning help.
constexpr int kTrackingWithDistance = 1;
constexpr int kWaitPrismPositioning = 64;
// Error flags of the component.
constexpr std::int32_t kOverTilt = 0x1;
// Two bits, 0x8 and 0x10; either one alone makes ApplySensorInfo send the battery message.
constexpr std::int32_t kBatteryFlags = 0x18;
// Measurement flags of a metadata record with angles, and its type characters.
constexpr DWORD kMeasurementAngles = 0x300;
constexpr int kTypeTracked = 't';
constexpr int kTypeUnknown = '?';
// Mount points of the sensors on the implement's two sides.
constexpr int kMountImplementLeft = 5;
constexpr int kMountImplementRight = 6;
// Strings of the validity messages.
constexpr UINT IDS_RECEIVER_NOT_RESPONDING = 15710;

// The station keeps angles in radians and the component's operations take degrees, so pi/2 goes
// out as 90.
double Degrees(double radians)
{
  return radians / kRadiansPerDegree;
}

// An angle of the component in degrees as radians in [0, 2 pi).
double FoldedRadians(double degrees)
{
  double angle = degrees * kRadiansPerDegree;
  // An infinite angle would keep the loops below from ending, since taking a turn off infinity
  // leaves infinity.
  if (!std::isfinite(angle))
    return angle;
  // A record holds a float, so the loop ends quickly for any value the component can send;
  // fmod brings a huge one near the range first.
  if (std::fabs(angle) > 1000.0 * kTwoPi)
    angle = std::fmod(angle, kTwoPi);
  // 450 degrees gets here as 7.854 and leaves as 1.571; -90 degrees gets here as -1.571 and leaves
  // as 4.712.
  while (angle >= kTwoPi)
    angle -= kTwoPi;
  while (angle < 0.0)
    angle += kTwoPi;
  // A tiny negative angle plus a turn rounds to the full turn itself, which is the zero angle.
  return angle >= kTwoPi ? 0.0 : angle;
}

Json::Value Pair(const char* first, double a, const char* second, double b)
{
  Json::Value value(Json::objectValue);
  value[first] = a;
  value[second] = b;
  return value;
}

bool IsImplementName(const CString& name)
{
  return name == L"Implement Left" || name == L"Implement Right" || name == L"Implement Middle";
}

} // namespace

// --- The sensor system ---

template <class S, class D, class C>
bool CSensorSystem<S, D, C>::OpenSensor(const std::string& component, const std::string& dataPort,
                                        const std::string& infoPort)
{
  // The handlers capture this object, so the ports must be disconnected before it goes, as ~CLPS
  // does.
  const bool found = m_sensor.Open(
      component, dataPort, infoPort, [this] { Sensor(); }, [this] { SensorInfo(); });
  if (found)
    m_bound.store(true);
  std::lock_guard<std::mutex> hold(m_openedLock);
  // A failed attempt is noted as false, so HasSensor keeps answering false and the connect loop
  // tries to open the ports again.
  m_opened[component] = found;
  return found;
}

template <class S, class D, class C> bool CSensorSystem<S, D, C>::HasSensor(const std::string& component) const
{
  std::lock_guard<std::mutex> hold(m_openedLock);
  const auto it = m_opened.find(component);
  return it != m_opened.end() && it->second;
}

template <class S, class D, class C> void CSensorSystem<S, D, C>::Update()
{
  if (!m_bound.load())
    return;
  m_position.Store(m_sensor.ReadPositionData());
  m_record.Store(m_sensor.ReadLPSPositionData());
}

template <class S, class D, class C> void CSensorSystem<S, D, C>::Sensor()
{
  Update();
  ProcessSensor(m_record.Copy());
}

template <class S, class D, class C> D CSensorSystem<S, D, C>::GetInfo()
{
  if (!m_bound.load())
    return m_record.Copy();
  D record = m_sensor.ReadLPSPositionData();
  m_record.Store(record);
  return record;
}

template <class S, class D, class C> bool CSensorSystem<S, D, C>::GetSensor(geo_nee& out)
{
  const CSensorData position = m_position.Copy();
  out.north = position.first[0];
  out.east = position.first[1];
  out.elev = position.first[2];
  return true;
}

template <class S, class D, class C>
bool CSensorSystem<S, D, C>::CallOperation(const std::string& name, const Json::Value& parameter)
{
  const std::shared_ptr<McLib::Component> component = GetComponent();
  return component && component->CallOperation(name, parameter);
}

template <class S, class D, class C> void CSensorSystem<S, D, C>::Start()
{
  if (const auto component = GetComponent())
    component->Start();
}

template <class S, class D, class C> void CSensorSystem<S, D, C>::Stop()
{
  if (const auto component = GetComponent())
    component->Stop();
}

template <class S, class D, class C> void CSensorSystem<S, D, C>::ConfigureSensor(const C& configuration)
{
  const auto component = GetComponent();
  if (!component)
    return;
  component->template SetProperty<std::string>("connection/mac_address", configuration.macAddress);
  component->template SetProperty<std::string>("connection/auth_code", configuration.authCode);
}

template <class S, class D, class C> void CSensorSystem<S, D, C>::GetSensorConfiguration(C& configuration) const
{
  const auto component = GetComponent();
  // Without a component the caller's configuration stays as it was; with one, a property it lacks
  // falls back to m_defaults.
  if (!component)
    return;
  configuration.macAddress =
      component->template GetPropertyOrDefault<std::string>("connection/mac_address", m_defaults.macAddress);
  configuration.authCode = component->template GetPropertyOrDefault<std::string>("connection/auth_code", m_defaults.authCode);
}

// The member templates are defined in this source file, so other sources link to this
// instantiation; another combination of types needs its own line here.
template class CSensorSystem<CLPSPositionSensor, CLPSPositionData, CLPSConfiguration>;

// --- The station ---

CLPS::CLPS(CString name, CXMLMachineFile& file, void* wakeEvent, DeploymentManager* manager)
    : CHalvexRoboticTS(name, file, wakeEvent), LPSSensorSystem(manager)
{
  m_bPositionValid.store(false);
  m_bFastPositioning.store(true);
  m_bTrackingActive.store(false);
  m_bTargetLocked.store(false);
  UpdateRadioLink(false);
  UpdateTracking(false);
  // Owned by the station. GetSlopeSensor and GetSlopeSensors hand out the bare pointer, so no
  // holder may use it after the station is gone.
  m_pSlopeSensor = new CSlopeSensor(L"LPS", SLOPE_AXIS_CROSS);
  m_pSlopeSensor->OverrideCanSetSlope(false);
}

CLPS::~CLPS()
{
  // The connect loop runs this class's functions and binds the port handlers: it ends first, also
  // when it has not yet marked the link connecting.
  if (GetCommsState() != COMMS_DISCONNECTED || m_pReadThread || m_pEventThread || Connecting())
    CLPS::CloseComms();
  // No port handler may run while the station goes.
  DisconnectSensor();
  EndDiagnostics();
  delete m_pSlopeSensor;
  m_pSlopeSensor = nullptr;
}

void CLPS::SetDeploymentName(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_nameLock);
  m_componentName = name;
}

std::string CLPS::DeploymentName() const
{
  std::lock_guard<std::mutex> hold(m_nameLock);
  return m_componentName;
}

void CLPS::SetDualLPSVector(const geo_vector& vector)
{
  std::lock_guard<std::mutex> hold(m_vectorLock);
  m_dualVector = vector;
}

geo_vector CLPS::GetDualLPSVector() const
{
  std::lock_guard<std::mutex> hold(m_vectorLock);
  return m_dualVector;
}

// Makes this station the main one of a pair, with slopes computed from its own position to the
// auxiliary's. The auxiliary is borrowed, not owned: ProcessSensor calls it, so it has to live as
// long as it is set here. A null auxiliary ends the pair, and GetSlopeSensor then returns null.
void CLPS::SetAuxiliaryLPS(CLPS* auxiliary, bool optionA, bool optionB)
{
  m_bAuxiliaryOptionA.store(optionA);
  m_pAuxiliary.store(auxiliary);
  if (auxiliary) {
    auxiliary->m_bIsAuxiliary.store(true);
    auxiliary->m_bAuxiliaryOptionB.store(optionB);
  }
  m_bIsAuxiliary.store(false);
}

bool CLPS::IsSensorOnline() const
{
  // An online component is not enough: a metadata record must have come in since OpenSensorComms
  // cleared the flag.
  return IsOnline() && m_bMetadataReceived.load();
}

// --- Component operations ---

bool CLPS::CallWhenConnected(const std::string& name, const Json::Value& parameter)
{
  if (!IsOnline() || !IsConnected())
    return false;
  return CallOperation(name, parameter);
}

bool CLPS::StartTracking()
{
  return CallWhenConnected("startTracking", Json::Value());
}

bool CLPS::StopTracking()
{
  return CallWhenConnected("stopTracking", Json::Value());
}

bool CLPS::TrackAfter(bool rotated, bool trackAfter)
{
  // A failed turn returns false without the wait, and a turn that needs no tracking returns its
  // own success. Otherwise the caller is held for TrackAfterRotate and gets the result of
  // StartTracking.
  if (!rotated || !trackAfter)
    return rotated;
  StationClock().Sleep(m_lpsWaits.TrackAfterRotate);
  return StartTracking();
}

bool CLPS::RotateHead(double horizontal, double vertical, bool absolute, bool trackAfter)
{
  // The two operations name their angles differently. A relative turn of pi/2 to the side goes out
  // as deltaX 90 and deltaY 0.
  const bool rotated =
      absolute ? CallWhenConnected("rotateToAngle",
                                   Pair("horizontalAngle", Degrees(horizontal), "verticalAngle", Degrees(vertical)))
               : CallWhenConnected("rotateByAngle", Pair("deltaX", Degrees(horizontal), "deltaY", Degrees(vertical)));
  return TrackAfter(rotated, trackAfter);
}

bool CLPS::RotateToPosition(const double& northing, const double& easting, const double& elevation, bool trackAfter)
{
  // The component takes the elevation with the opposite sign.
  Json::Value position(Json::objectValue);
  position["north"] = northing;
  position["east"] = easting;
  position["elevation"] = -elevation;
  return TrackAfter(CallWhenConnected("rotateToLocalPosition", position), trackAfter);
}

bool CLPS::RotateToHomePosition(bool trackAfter)
{
  return RotateHead(m_dHomeH.load(), m_dHomeV.load(), true, trackAfter);
}

bool CLPS::RotateToLastTrackPosition(bool trackAfter)
{
  geo_hvd last;
  GetTargetHVD(&last);
  // Without a target there is no direction to turn to. CalculatePosition sets the target on each
  // record with a distance and leaves it alone on a loss, so the last locked direction stays
  // available.
  if (last.h == GEO_UNSET || last.v == GEO_UNSET)
    return false;
  return RotateHead(last.h, last.v, true, trackAfter);
}

void CLPS::SetHomePosition(double horizontal, double vertical)
{
  m_dHomeH.store(horizontal);
  m_dHomeV.store(vertical);
}

// The mode plays no part. The vertical range is the first number but goes out as deltaY, the
// horizontal one as deltaX.
bool CLPS::SetSearchRange(TS_SearchMode, double vertical, double horizontal)
{
  // The window is not stored: the component reports it back in its metadata.
  return CallWhenConnected("setSearchWindow", Pair("deltaX", Degrees(horizontal), "deltaY", Degrees(vertical)));
}

bool CLPS::SetReflectorlessMode(bool on)
{
  Json::Value mode(Json::objectValue);
  mode["mode"] = on;
  return CallOperation("setReflectorlessMode", mode);
}

bool CLPS::TakeReflectorlessMeasurement()
{
  return CallOperation("measureReflectorless", Json::Value());
}

bool CLPS::ReadAngles(TS_Measurement& m)
{
  if (!IsConnected())
    return false;
  // No new reading is requested: the caller gets the measurement kept from the metadata records
  // and finds in its flags which values count.
  GetTrackHVD(m);
  return true;
}

// --- Position sensor and total station ---

bool CLPS::CloseComms()
{
  SetCommsState(COMMS_DISCONNECTED);
  m_bTargetLocked.store(false);
  m_bTrackingActive.store(false);
  m_bDeploymentLoaded.store(false);
  return CTotalStation::CloseComms();
}

bool CLPS::StartFastPositioning()
{
  m_bFastPositioning.store(true);
  return true;
}

CConnectingToSensorDlg* CLPS::ConnectionDialog(CString title, CWnd* parent)
{
  CConnectingToSensorDlg* dialog = CTotalStation::ConnectionDialog(title, parent);
  if (m_pConnectDlg) {
    if (m_bHasName.load())
      m_pConnectDlg->SetName(m_strName);
    else
      m_pConnectDlg->SetLamvriskID(0);
  }
  return dialog;
}

CSensorButton* CLPS::GetButton(CWnd* parent, UINT id)
{
  CSensorButton* button = CTotalStation::GetButton(parent, id);
  if (!button)
    return nullptr;
  if (!IsImplementName(m_strName))
    WithButton([&](CTSElevationControlButton& b) { b.SetName(m_strName); });
  return button;
}

CSensorAdjustDlg* CLPS::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  return MakeAdjustmentDlg(implement, parent, id, [this, implement](CSensorAdjustDlg* adjust) {
    return std::unique_ptr<CSensorStatusDlg>(std::make_unique<CLPSStatusDlg>(this, implement, adjust, 0));
  });
}

void CLPS::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  const std::string component = DeploymentName();
  const CString tab = m_bHasName.load() ? m_strName : CString(CLPSDiagnosticsDlg::Widen(component).c_str());
  auto* page = new CLPSDiagnosticsDlg(component, tab, GetSensorData(), sheet);
  // The station keeps the page and deletes it in EndDiagnostics, so the sheet must not delete it.
  m_diagnosticPages.push_back(page);
  pages.push_back(page);
}

void CLPS::EndDiagnostics()
{
  for (CLPSDiagnosticsDlg* page : m_diagnosticPages) {
    if (page->m_hWnd)
      page->DestroyWindow();
    delete page;
  }
  m_diagnosticPages.clear();
}

bool CLPS::PositionDataValid(CString& message, bool flag)
{
  Update();
  // With flag set, active tracking is required as well; without it, an online station with a
  // valid, locked position passes even when tracking is off.
  const bool valid = IsSensorOnline() && m_bPositionValid.load() && m_bTargetLocked.load() &&
                     !(!m_bTrackingActive.load() && flag);
  if (!valid) {
    message.LoadString(IDS_RECEIVER_NOT_RESPONDING);
  } else {
    TS_Measurement m;
    GetTrackHVD(m);
    // A message can come with a true result, namely when the position counts but the station is
    // searching. In the other valid cases the text stays as it was passed in.
    if (m.status == TS_AUTOTRACK_SEARCHING)
      message.LoadString(tsstrings::kSearchingForPrism);
  }
  UpdatePositionDataValid(valid);
  return valid;
}

void CLPS::BuildXML(CXMLMachineFile& file)
{
  CTotalStation::BuildXML(file);
  XMLKorvelmMC home;
  home.HomeH = m_dHomeH.load();
  home.HomeV = m_dHomeV.load();
  file.ModifyRecord(m_strName, home);
}

void CLPS::UpdateParametersFromXML(CXMLMachineFile& file, bool& changed)
{
  CTotalStation::UpdateParametersFromXML(file, changed);
  changed = false;
  // The station is reached through the control box's runtime, which links to the instrument by
  // its MAC address and code: the link kind the machine file keeps for such a link.
  m_comms.ConnectionType = L"LRBluetooth";
  XMLKorvelmMC home;
  // Starting afresh gives the default home, whatever the failed lookup left in the record.
  if (!file.ExtractRecord(m_strName, home))
    home = XMLKorvelmMC{};
  m_dHomeH.store(home.HomeH);
  m_dHomeV.store(home.HomeV);
}

void CLPS::UpdateAuto(bool on)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateAuto(on); });
}

void CLPS::UpdateDisplayAuto(bool on)
{
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  m_bDisplayAuto = on;
  if (m_pButton)
    m_pButton->UpdateDisplayAuto(on);
}

int CLPS::GetToolMenuIDs(int first, std::vector<MenuTree>&)
{
  // One menu id is taken: with first 100 the next free id is 101.
  m_nFirstToolMenuId.store(first);
  return first + 1;
}

void CLPS::SetWithinDesignArea(bool within)
{
  m_pSlopeSensor->SetWithinDesignArea(within);
  CTotalStation::SetWithinDesignArea(within);
}

bool CLPS::MakeObservation(SensorObservation& observation)
{
  if (!IsConnected())
    return false;
  CGeoPoint position;
  GetPosition(position);
  observation.sensor = this;
  // The current position carries the elevation bias already (NewPosition adds it): the
  // observation takes it as it is, so the bias counts once.
  observation.point = CGeoPoint(position.Grid());
  m_bMeasuring.store(false);
  return true;
}

void CLPS::SetStatus(CImplementControlInterface* controller)
{
  if (!controller)
    return;
  // Mount points 5 and 6 pick a side; a station mounted anywhere else leaves the controller
  // untouched.
  ImplementControlPosition side;
  if (m_nMountPosition == kMountImplementLeft)
    side = IMPLEMENT_CONTROL_LEFT;
  else if (m_nMountPosition == kMountImplementRight)
    side = IMPLEMENT_CONTROL_RIGHT;
  else
    return;
  controller->SetLPSSystemInUse(side, true);
  controller->SetLPSTracking(side, m_bTargetLocked.load());
}

// --- Connecting ---

bool CLPS::OpenSensorComms(bool)
{
  // A station that is not in use counts as connected at once: no port is opened here and no record
  // awaited.
  if (!InUse()) {
    m_bTrackingActive.store(true);
    SetCommsState(COMMS_CONNECTED);
    CompleteConnection();
    Update();
    return true;
  }
  m_bUserCancelled.store(false);
  SetCommsState(COMMS_CONNECTING);
  m_bPositionValid.store(false);
  // Cleared so that a record of an earlier connection cannot make IsSensorOnline true; the loop
  // waits for a new one.
  m_bMetadataReceived.store(false);
  ProgressConnection(0);
  Update();
  const std::string component = DeploymentName();
  // Each pass checks for an abort, then for the manager's link, then opens the ports if they are
  // not open, and sleeps ConnectRetry unless the sensor is online. Passes without the manager's
  // link count too, so the sleeps add up to at most ConnectPasses times ConnectRetry.
  for (int i = 0; i < m_lpsWaits.ConnectPasses; ++i) {
    if (ConnectAborted()) {
      SetCommsState(COMMS_DISCONNECTED);
      return false;
    }
    if (Deployment().GetState() != DeploymentManager::Connected) {
      StationClock().Sleep(m_lpsWaits.ConnectRetry);
      continue;
    }
    if (!HasSensor(component))
      OpenSensor(component, "position", "metaData");
    if (IsSensorOnline())
      break;
    StationClock().Sleep(m_lpsWaits.ConnectRetry);
    ProgressConnection(i);
  }
  // Asked again because the loop also ends when its passes run out; a record that came in during
  // the last sleep still counts.
  if (!IsSensorOnline()) {
    SetCommsState(COMMS_DISCONNECTED);
    return false;
  }
  m_bDeploymentLoaded.store(true);
  m_bTrackingActive.store(true);
  SetCommsState(COMMS_CONNECTED);
  CompleteConnection();
  Update();
  return !ConnectAborted();
}

// --- Records of the component ---

TS_AutoTrackMode CLPS::TrackingMode(int trackingStatus)
{
  // The modes are digit characters, which ApplySensorInfo compares with. Status 64 shares '3' with
  // status 3 and so counts as active tracking; 0 or 6 gives TS_AUTOTRACK_NONE.
  switch (trackingStatus) {
  case 1:
    return static_cast<TS_AutoTrackMode>('1');
  case 2:
    return static_cast<TS_AutoTrackMode>('2');
  case 3:
  case kWaitPrismPositioning:
    return static_cast<TS_AutoTrackMode>('3');
  case 4:
    return static_cast<TS_AutoTrackMode>('4');
  case 5:
    return static_cast<TS_AutoTrackMode>('5');
  default:
    return TS_AUTOTRACK_NONE;
  }
}

void CLPS::ProcessSensorInfo()
{
  ApplySensorInfo(GetInfo());
}

// Takes over one metadata record in a fixed order: measurement and tracking flags, then the
// station set-up, then messages, and last CalculatePosition, which works from the measurement
// stored here.
void CLPS::ApplySensorInfo(const CLPSPositionData& record)
{
  UpdateRadioLink(true);
  const TS_AutoTrackMode mode = TrackingMode(record.trackingStatus);
  const bool overTilt = (record.errorFlags & kOverTilt) != 0;
  {
    // One thread cannot take a plain mutex twice, so the messages and CalculatePosition, which
    // reads the measurement back, come after the release.
    std::lock_guard<std::mutex> hold(m_measurementLock);
    m_dSearchRangeH.store(record.horizontalSearchWindow * kRadiansPerDegree);
    m_dSearchRangeV.store(record.verticalSearchWindow * kRadiansPerDegree);
    TS_Measurement& m = m_trackMeasurement;
    m.time = StationClock().TickCount();
    // Each record starts with no flags: a slope distance left from an earlier record may still
    // stand there but is not marked valid.
    m.flags = 0;
    m_bSearchingWithGPS.store(record.trackingStatus == kWaitPrismPositioning);
    m.status = mode;
    m_bTrackingActive.store(mode == '1' || mode == '3');
    m_bSearchRequested.store(mode == '2');
    // From here on IsSensorOnline can be true, which ends the wait in OpenSensorComms.
    m_bMetadataReceived.store(true);
    if (overTilt) {
      // The angles stay those of the last good record.
      m.target = kTypeUnknown;
    } else {
      m.target = kTypeTracked;
      m.horizontalAngle = FoldedRadians(record.horizontalAngle);
      m.verticalAngle = FoldedRadians(record.verticalAngle);
      m.flags = kMeasurementAngles;
      // A level record with status 64 has angles but no distance, so it leaves with the angle and
      // status flags only.
      if (record.trackingStatus == kTrackingWithDistance) {
        m.slopeDistance = record.distance;
        m.flags |= TS_DISTANCE_VALID;
      }
      m.flags |= TS_STATUS_VALID;
      m_nFace.store(1);
    }
  }
  {
    // The set-up is kept under the target lock, which is never taken inside the measurement lock.
    std::lock_guard<std::mutex> target(m_targetLock);
    m_station = geo_nee{record.stationNorthing, record.stationEasting, record.stationElevation};
    if (!overTilt && record.trackingStatus == kTrackingWithDistance)
      m_dInstrumentHeight = record.instrumentHeight;
  }
  if (overTilt) {
    NotifyAll(PSM_TILT, 0, 0);
    NotifyAll(PSM_NO_POSITION, 0, 0);
  }
  UpdateTracking(record.trackingStatus == kTrackingWithDistance);
  if (record.errorFlags & kBatteryFlags)
    NotifyAll(PSM_BATTERY_STATE, 0, 0);
  // The record's 32-bit time stamp, sign-extended as the component's clock counts.
  ULONGLONG timestamp = static_cast<ULONGLONG>(static_cast<std::int64_t>(static_cast<std::int32_t>(record.timestamp)));
  CalculatePosition(timestamp);
}

// Computes no coordinates: those come through ProcessSensor. It turns the stored measurement into
// lock, validity and level states and tells the listeners whether the target is held.
void CLPS::CalculatePosition(ULONGLONG& timestamp)
{
  TS_Measurement m;
  GetTrackHVD(m);
  const bool level = m.target != kTypeUnknown;
  if (!m.HasDistance()) {
    if (CLogFile* log = m_pLog.load())
      log->Text(L"Obs is not 3D", 1);
    m_bTargetLocked.store(false);
    m_bPositionValid.store(false);
    NotifyAll(PSM_TRACKING_LOST, 0, 0);
    NotifyAll(PSM_NO_POSITION, 0, 0);
    UpdateTracking(false);
    UpdateInstrumentIsLevel(level);
    return;
  }
  SetTargetHVD(geo_hvd{m.horizontalAngle, m.verticalAngle, m.slopeDistance});
  m_dwLastLockTime.store(m.time);
  m_bTargetLocked.store(true);
  m_bSearchFlag.store(false);
  m_bSearchingAfterLoss.store(false);
  m_nPositionJavaTime.store(timestamp);
  UpdateTracking(true);
  // Must be asked before the flag is set below: the sound marks the change from invalid to valid,
  // and further records with a distance stay silent.
  if (!m_bPositionValid.load())
    _successbeep();
  m_bPositionValid.store(true);
  NotifyAll(PSM_TRACKING_GAINED, 0, 0);
  m_dwLastTrackedTick.store(StationClock().TickCount());
  UpdatePositionDataValid(true);
  UpdateInstrumentIsLevel(level);
}

// The argument is not used; the position comes from GetPositionRecord. Only a fixed position
// reaches the path and NewPosition, while the slope to an auxiliary that has a position is
// computed on each call, fixed or not.
void CLPS::ProcessSensor(const CLPSPositionData&)
{
  const CSensorData position = GetPositionRecord();
  // A coordinate that is not a number or is infinite is no position, whatever its solution.
  const bool fixed = position.code == kSolutionFixed && std::isfinite(position.value1) &&
                     std::isfinite(position.value2) && std::isfinite(position.value3);
  UpdateRadioLink(true);
  UpdatePositionDataValid(fixed);
  CGeoPoint point(position.value1, position.value2, position.value3);
  applyCurrentTransitionOffset(point);
  if (fixed) {
    UpdatePath(point, m_dPositionPrecision);
    m_bSearchFlag.store(false);
    m_bSearchingAfterLoss.store(false);
    NotifyAll(PSM_NEW_POSITION, 0, 0);
    NewPosition(point);
  }
  // Loaded once, so that the test and the call below use the same pointer even if SetAuxiliaryLPS
  // changes it meanwhile.
  CLPS* auxiliary = m_pAuxiliary.load();
  CGeoPoint other;
  if (auxiliary && auxiliary->GetPosition(other)) {
    CGeoPoint own;
    GetPosition(own);
    CGeoLine line(own, other);
    const double grade = line.GeoidGrade();
    const geo_vector vector = GetDualLPSVector();
    // The dual vector's gradient is the zero of the slope: a grade of 0.05 with a gradient of 0.02
    // gives 0.03. A vector no longer than 0.0001 counts as not set, and the grade passes
    // unchanged.
    m_pSlopeSensor->NewSlope(geo_vector_len(vector) > 0.0001 ? grade - geo_vector_gradient(vector) : grade);
  }
}

// --- Slope control ---

CSlopeSensor* CLPS::GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint)
{
  if (!m_pAuxiliary.load() || axis != SLOPE_AXIS_CROSS)
    return nullptr;
  if (!name.IsEmpty())
    m_pSlopeSensor->SetName(name);
  m_pSlopeSensor->SetAxis(SLOPE_AXIS_CROSS);
  // The sensor gets its values from ProcessSensor and opens no link here, so it is marked
  // connected and valid as it is handed out.
  m_pSlopeSensor->SetCommsState(COMMS_CONNECTED);
  m_pSlopeSensor->SetSlopeValid(true);
  return m_pSlopeSensor;
}

void CLPS::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  // Listed with or without an auxiliary, unlike in GetSlopeSensor, and with its state left alone.
  out.push_back(m_pSlopeSensor);
}

} // namespace mc
