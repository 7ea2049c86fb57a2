#include "dovrel/mc/GPS.h"

#include "dovrel/gnss/GPSObserver.h"
#include "dovrel/gnss/StaticGPSObservationDlg.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/RuntimeBinding.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/GPSElevationControlButton.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "runtime_client/Component.h"
#include "dovrel/mc/PortField.h"
#include "runtime_client/DataPorts.h"

#include <json/value.h>

#include <cmath>
#include <cstdio>

namespace mc {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kUnset = 2e-308;
constexpr int kMaxNotFixedTraces = 4;
constexpr ULONGLONG kTimeBackLimit = 1000;
constexpr ULONGLONG kSlowPeriod = 1000;

// The "not fixed" trace lines in a row, shared by every receiver of this class in the process.
std::atomic<unsigned> s_notFixed{0};

bool IsUnset(double value)
{
  return value == kUnset;
}

// A member of a status object as a number, `fallback` when it is missing or of another kind (the
// status comes from the network).
int StatusInt(const Json::Value& value, int fallback)
{
  return value.isConvertibleTo(Json::intValue) && !value.isNull() ? value.asInt() : fallback;
}

double StatusDouble(const Json::Value& value, double fallback)
{
  return value.isNumeric() ? value.asDouble() : fallback;
}

const Json::Value& Member(const Json::Value& object, const char* name)
{
  static const Json::Value none;
  return object.isObject() ? object[name] : none;
}

} // namespace

WORD RuntimeFixFlags(unsigned solution, WORD unchanged)
{
  switch (solution) {
  case 0:
    return 0;
  case 1:
  case 2: // a code-differential solution counts as an autonomous one here
    return 3;
  case 3:
    return 11;
  case 4:
    return 27;
  default:
    return unchanged;
  }
}

int RuntimeConstellation(int satellite)
{
  if (satellite >= 1 && satellite <= 37)
    return 0;
  if (satellite >= 38 && satellite <= 70)
    return 1;
  if (satellite >= 71 && satellite <= 100)
    return 2;
  if (satellite >= 120 && satellite <= 138)
    return 3;
  if (satellite >= 183 && satellite <= 202)
    return 4;
  if (satellite >= 203 && satellite <= 239)
    return 5;
  return -1;
}

CGPS::CGPS(const CString& name, const CString& component, CXMLMachineFile& file, HANDLE changeEvent,
           ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory, DeploymentManager* manager)
    : ::CGPS(name, file, changeEvent, std::move(buttonFactory), std::move(adjustmentFactory)), m_manager(manager),
      m_componentName(component), m_hClosing(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
  m_bFastPositioning.store(true);
}

CGPS::~CGPS()
{
  // Closing disconnects every handler; the retired bindings are disconnected already.
  CloseAndEndThreads();
  if (m_hClosing)
    ::CloseHandle(m_hClosing);
}

DeploymentManager& CGPS::Manager() const
{
  return m_manager ? *m_manager : DeploymentManager::Instance();
}

std::string CGPS::GetComponentName() const
{
  return std::string(CStringA(m_componentName).GetString());
}

void CGPS::Pause(DWORD ms)
{
  if (ms)
    Clock().Wait(m_hClosing, ms);
}

// --- Binding ---

void CGPS::Retire(std::unique_ptr<RuntimeBinding>& slot)
{
  std::unique_ptr<RuntimeBinding> old;
  {
    std::lock_guard<std::mutex> hold(m_bindingLock);
    old = std::move(slot);
  }
  if (!old)
    return;
  // Outside the binding lock: a handler that runs meanwhile looks its port up under it, and the
  // disconnect waits for that handler. A signal still on its way then finds the binding closed,
  // so the binding goes here: each connect and close would otherwise leave five behind.
  old->Disconnect();
}

void CGPS::Bind(std::unique_ptr<RuntimeBinding>& slot, const std::string& component, const std::string& port,
                void (CGPS::*handler)())
{
  Retire(slot);
  std::unique_ptr<RuntimeBinding> binding = std::make_unique<RuntimeBinding>(Manager(), component);
  binding->BindPort(port, [this, handler] { (this->*handler)(); });
  binding->Stream(1);
  std::lock_guard<std::mutex> hold(m_bindingLock);
  slot = std::move(binding);
}

void CGPS::BindStatus(std::unique_ptr<RuntimeBinding>& slot)
{
  Retire(slot);
  std::unique_ptr<RuntimeBinding> binding = std::make_unique<RuntimeBinding>(Manager(), GetComponentName());
  binding->BindStatus([this] { ProcessStatusUpdated(); });
  std::lock_guard<std::mutex> hold(m_bindingLock);
  slot = std::move(binding);
}

std::shared_ptr<McLib::Component> CGPS::ReceiverComponent() const
{
  std::lock_guard<std::mutex> hold(m_bindingLock);
  return m_receiverComponent;
}

std::shared_ptr<McLib::Component> CGPS::AttitudeComponent() const
{
  std::lock_guard<std::mutex> hold(m_bindingLock);
  return m_attitudeComponent;
}

void CGPS::SetComponents(std::shared_ptr<McLib::Component> receiver, std::shared_ptr<McLib::Component> attitude)
{
  std::lock_guard<std::mutex> hold(m_bindingLock);
  m_receiverComponent = std::move(receiver);
  m_attitudeComponent = std::move(attitude);
}

McLib::OutputPort* CGPS::PortOf(const std::unique_ptr<RuntimeBinding>& slot) const
{
  std::lock_guard<std::mutex> hold(m_bindingLock);
  return slot ? slot->Port() : nullptr;
}

bool CGPS::OpenComponents()
{
  const std::string name = GetComponentName();
  if (Manager().GetState() != DeploymentManager::Connected)
    return false;
  SetComponents(Manager().GetComponent(name), Manager().GetComponent("ostrevel"));
  Bind(m_localBinding, name, "localPositionOutput", &CGPS::ProcessPositionUpdated);
  Bind(m_wgsBinding, name, m_wgsPortName, &CGPS::ProcessWgsPositionUpdated);
  Bind(m_satelliteBinding, name, "satelliteDataOutput", &CGPS::ProcessSatellitesUpdated);
  Bind(m_attitudeBinding, "ostrevel", "attitudeOutput", &CGPS::ProcessOstrevelAttitudeUpdated);
  BindStatus(m_statusBinding);
  return ReceiverComponent() && AttitudeComponent();
}

// --- Connecting and closing ---

void CGPS::RestartConnection()
{
  const std::shared_ptr<McLib::Component> component = ReceiverComponent();
  if (!component)
    return;
  component->Stop();
  Pause(m_runtimeWaits.RestartPause);
  component->Start();
}

std::shared_ptr<McLib::Component> CGPS::RefreshedReceiver()
{
  std::shared_ptr<McLib::Component> component = ReceiverComponent();
  if (component)
    component->RefreshStatus();
  return component;
}

bool CGPS::IsConnected()
{
  const std::shared_ptr<McLib::Component> component = RefreshedReceiver();
  if (!component)
    return false;
  McLib::ComponentLock hold(*component);
  return StatusInt(Member(hold.Status(), "gpsState"), 0) == 2 && component->State() == McLib::ComponentState::Running;
}

bool CGPS::OpenSensorComms(bool)
{
  std::lock_guard<std::mutex> open(OpenConfigureLock());
  // A close given after this connect was asked for stands (the flag was cleared then); the event
  // of an earlier close is cleared under the lock the close raises both under.
  if (!TakeConnectAsked())
    m_bUserCancelled.store(false);
  {
    std::lock_guard<std::mutex> hold(m_monitorLock);
    if (!Closing())
      ::ResetEvent(m_hClosing);
  }
  return RunConnectSequence();
}

bool CGPS::RunConnectSequence()
{
  SetUTCReceived(false);
  m_last1HzTime.store(0);
  m_lastPositionTick.store(0);
  m_lastAlmanacPoll.store(0);
  m_lastLinkPoll.store(0);

  ReportProgress(5);
  OpenComponents();
  ReportProgress(10);
  if (Closing())
    return false;

  Pause(m_runtimeWaits.SettlePause);
  RestartConnection();
  bool connected = false;
  for (int poll = 0; poll < m_runtimeWaits.ConnectPolls; ++poll) {
    ReportProgress(-1);
    if (Manager().GetState() == DeploymentManager::Connected && IsConnected()) {
      connected = true;
      break;
    }
    Pause(m_runtimeWaits.ConnectPoll);
    if (Closing())
      return false;
  }
  if (!connected)
    return false;

  std::lock_guard<std::mutex> hold(m_monitorLock);
  // A close that came meanwhile wins: no monitor is started behind its back.
  if (Closing())
    return false;
  ResetCGPSVariables();
  SetGPSCommsState(COMMS_CONNECTED);
  if (CConnectingToSensorDlg* dialog = ConnectingDialog())
    dialog->CommsOpened();
  if (CGPSObserver* observer = Observer())
    observer->OnCommsOpened();
  WithStatusButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(true); });
  NotifyAll(PSM_COMMS_STATE_CHANGED, 0, 0);

  // A monitor that ended by itself after misses is reaped before the new one starts.
  m_monitorRunning.store(true);
  m_monitor.Start([this](HANDLE stop) { MonitorLoop(stop); });
  return true;
}

void CGPS::MonitorLoop(HANDLE stop)
{
  if (Clock().Wait(stop, m_runtimeWaits.MonitorPeriod) == WAIT_OBJECT_0) {
    m_monitorRunning.store(false);
    return;
  }
  int misses = 0;
  for (;;) {
    if (IsConnected()) {
      misses = 0;
    } else if (++misses >= m_runtimeWaits.MonitorMisses) {
      break;
    }
    if (TickNow() - m_lastPositionTick.load() > m_runtimeWaits.NoFixAfter)
      WithStatusButton([](CGPSElevationControlButton& b) { b.UpdatePosFix(0, false); });
    ProcessIdleTick();
    if (Clock().Wait(stop, m_runtimeWaits.MonitorPeriod) == WAIT_OBJECT_0) {
      m_monitorRunning.store(false);
      return;
    }
  }
  SetGPSCommsState(COMMS_DISCONNECTED);
  WithStatusButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(false); });
  m_monitorRunning.store(false);
}

void CGPS::StopMonitor()
{
  std::lock_guard<std::mutex> hold(m_monitorLock);
  m_monitor.Stop();
}

bool CGPS::CloseComms()
{
  {
    // Raised first, under the monitor lock, so that a connect sequence between its last check
    // and the monitor's start sees it.
    std::lock_guard<std::mutex> hold(m_monitorLock);
    m_bUserCancelled.store(true);
    if (m_hClosing)
      ::SetEvent(m_hClosing);
  }
  StopMonitor();
  // Every port handler is dropped, the WGS position's too: a closed receiver takes no records.
  for (auto* slot : {&m_localBinding, &m_wgsBinding, &m_satelliteBinding, &m_attitudeBinding, &m_statusBinding})
    Retire(*slot);
  return CPositionSensor::CloseComms();
}

bool CGPS::StartFastPositioning()
{
  m_bFastPositioning.store(true);
  return true;
}

bool CGPS::StopFastPositioning()
{
  m_bFastPositioning.store(false);
  ResetCovariance();
  return true;
}

bool CGPS::StartRadio(CGNSSRadio*, CGNSSRadio*, const XMLGNSSRadio& record)
{
  SetRadioData(record);
  return true;
}

// --- State ---

void CGPS::UpdatePosFix(std::uint8_t solution)
{
  const WORD current = PosFix();
  const WORD flags = RuntimeFixFlags(solution, current);
  if (flags != current || solution <= 4)
    SetPosFix(flags);
}

int CGPS::GetCorrectionNum()
{
  const std::shared_ptr<McLib::Component> component = ReceiverComponent();
  if (!component)
    return 0;
  McLib::ComponentLock hold(*component);
  return StatusInt(Member(hold.Status(), "corrBytes"), 0);
}

void CGPS::OnStatusChange(bool online)
{
  if (online)
    return;
  StoreSatelliteCount(0);
  const int none[6] = {0, 0, 0, 0, 0, 0};
  StoreSkyCounts(none, none);
  SetPosFix(0);
}

void CGPS::UpdateHeadingValid(bool valid)
{
  WithStatusButton([valid](CGPSElevationControlButton& b) { b.UpdateHeadingValid(valid); });
}

void CGPS::UpdateWithinLocalizationLimits(bool within)
{
  WithStatusButton([within](CGPSElevationControlButton& b) { b.UpdateWithinLocalizationLimits(within); });
}

void CGPS::UpdateInitialisedState(bool initialised)
{
  WithStatusButton([initialised](CGPSElevationControlButton& b) { b.UpdateInitialisedState(initialised); });
}

void CGPS::ResetCGPSVariables()
{
  // The driver adds no height offset of its own to these positions, so there is none to reset.
  ClearFixWords();
  StoreAlmanac(gps_Almanac());
}

bool CGPS::LocalizationMissing(CString& message)
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (site && site->LocalizationIsCalibrated())
    return false;
  message.LoadString(IDS_GPS_NO_LOCALIZATION);
  return true;
}

unsigned CGPS::NotFixedCount()
{
  return s_notFixed.load();
}

// --- Records ---

void CGPS::ProcessPositionUpdated()
{
  McLib::OutputPort* port = PortOf(m_localBinding);
  if (!port || !port->HasData())
    return;
  RecordPositionTick();
  ULONGLONG timestamp = PortField<unsigned long long>(*port, "timestamp");
  const geo_nee position{PortField<double>(*port, "x"), PortField<double>(*port, "y"), -PortField<double>(*port, "z")};
  const float horizontal = PortField<float>(*port, "h_rms");
  const float vertical = PortField<float>(*port, "v_rms");
  const auto solution = PortField<unsigned char>(*port, "status.solution");
  ProcessPosition(timestamp, position, horizontal, vertical, solution);
}

ULONGLONG CGPS::FollowTimeBack(ULONGLONG timestamp)
{
  std::lock_guard lock(PositionLock());
  const ULONGLONG stored = m_nPositionJavaTime.load();
  if (stored > timestamp && stored - timestamp > kTimeBackLimit) {
    m_nPositionJavaTime.store(timestamp);
    return timestamp;
  }
  return stored;
}

void CGPS::ProcessPosition(ULONGLONG& timestamp, const geo_nee& position, float horizontalRMS, float verticalRMS,
                           std::uint8_t solution)
{
  UpdatePosFix(solution);
  const ULONGLONG stored = FollowTimeBack(timestamp);
  if (GetAuxiliaryGPS() && !IsAnAuxiliaryGPS() &&
      TickNow() - m_lastAttitudeTick.load() > m_runtimeWaits.AttitudeStale)
    SetPosFix(PosFix() & 0xFFEF);
  // A coordinate that is not a number or is infinite is no more a position than the unset one:
  // the record came whole, but such a point would be stored and steer the machine.
  const auto set = [](double coordinate) { return !IsUnset(coordinate) && std::isfinite(coordinate); };
  const bool valid = set(position.north) && set(position.east) && set(position.elev) && (PosFix() & 0x02);
  if (valid)
    DeliverValid(timestamp, position, horizontalRMS, verticalRMS);
  else
    DeliverInvalid(timestamp, stored, s_notFixed);
}

void CGPS::DeliverValid(ULONGLONG timestamp, const geo_nee& position, float horizontalRMS, float verticalRMS)
{
  s_notFixed.store(0);
  CGeoPoint point;
  point.SetGrid(position.north, position.east, position.elev);
  {
    std::lock_guard lock(PositionLock());
    m_nPositionJavaTime.store(timestamp);
  }
  SetPosRMS(horizontalRMS, verticalRMS);
  // The path estimator is fed outside the position lock: it takes the sensor's data lock, which
  // is never taken inside the position lock.
  const double tolerance = 0.4 * horizontalRMS;
  m_dPositionPrecision = tolerance;
  UpdatePath(point, tolerance);
  bool delivered = false;
  if (FastPositioningActive()) {
    NewPosition(point);
    delivered = true;
    NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
  }
  // Unsigned: a time stamp before the last slow one also qualifies, so a source whose time went
  // back keeps its slow notifications.
  if (timestamp - m_last1HzTime.load() >= kSlowPeriod) {
    if (!delivered)
      NewPosition(point);
    NotifyAll(PSM_NEW_POSITION_SLOW, 0, 0);
    m_last1HzTime.store(timestamp);
  }
}

void CGPS::DeliverInvalid(ULONGLONG timestamp, ULONGLONG stored, std::atomic<unsigned>& counter)
{
  unsigned count = counter.load();
  while (count < kMaxNotFixedTraces && !counter.compare_exchange_weak(count, count + 1)) {
  }
  if (count < kMaxNotFixedTraces) {
    char line[64];
    std::snprintf(line, sizeof line, "Position not fixed, %u------\n", static_cast<unsigned>(PosFix()));
    Trace(line);
    NotifyUI_NoPosition();
  }
  if (timestamp <= stored)
    return;
  {
    std::lock_guard lock(PositionLock());
    m_nPositionJavaTime.store(timestamp);
  }
  if (FastPositioningActive()) {
    CGeoPoint empty;
    empty.SetGrid(kUnset, kUnset, kUnset);
    NewPosition(empty);
  }
}

void CGPS::ProcessWgsPositionUpdated()
{
  McLib::OutputPort* port = PortOf(m_wgsBinding);
  if (!port || !port->HasData())
    return;
  const geo_llh position{PortField<double>(*port, "latitude"), PortField<double>(*port, "longitude"),
                         PortField<double>(*port, "height")};
  const auto solution = PortField<unsigned char>(*port, "status.solution");
  {
    std::lock_guard lock(PositionLock());
    StoreWGS84(position, PosNumberOfSVs(), PosNumberOfGPSSVs(), PosNumberOfGLOSVs());
  }
  // Outside the position lock: setting the flags takes the button lock, inside which the
  // position lock is taken.
  UpdatePosFix(solution);
}

void CGPS::ReadSatellites(McLib::OutputPort& port)
{
  int used[6] = {0, 0, 0, 0, 0, 0};
  int tracked[6] = {0, 0, 0, 0, 0, 0};
  std::vector<gps_SatelliteData> satellites;
  std::lock_guard lock(PositionLock());
  const int count = PortField<unsigned char>(port, "num_sats");
  for (int i = 0; i < count; ++i) {
    // A record that counts more entries than its array holds lists those it holds.
    if (!PortElementReadable(port, "satellites.index", i))
      break;
    gps_SatelliteData satellite{};
    satellite.number = PortField<unsigned char>(port, "satellites.index", i);
    satellite.azimuth = PortField<int>(port, "satellites.azimuth", i) * kRadiansPerDegree;
    satellite.elevation = PortField<int>(port, "satellites.elevation", i) * kRadiansPerDegree;
    satellite.used = PortField<bool>(port, "satellites.sat_in_use", i);
    satellites.push_back(satellite);
    const int system = RuntimeConstellation(satellite.number);
    if (system < 0)
      continue;
    ++tracked[system];
    if (satellite.used)
      ++used[system];
  }
  const int listed = static_cast<int>(satellites.size());
  StoreSatellites(std::move(satellites));
  StoreSatelliteCount(listed);
  StoreSkyCounts(used, tracked);
}

void CGPS::ProcessSatellitesUpdated()
{
  McLib::OutputPort* port = PortOf(m_satelliteBinding);
  if (!port)
    return;
  ReadSatellites(*port);
  if (CommsConnected())
    NotifyAll(PSM_SATELLITES_UPDATED, 0, 0);
}

void CGPS::ProcessOstrevelAttitudeUpdated()
{
  McLib::OutputPort* port = PortOf(m_attitudeBinding);
  CSlopeSensor* roll = DualSlopeSensor();
  if (!port)
    return;
  if (!port->HasData()) {
    if (roll)
      roll->SetCommsState(COMMS_DISCONNECTED);
    return;
  }
  const double heading = PortField<float>(*port, "heading");
  const double pitch = PortField<float>(*port, "roll");
  // A heading or roll that is not a number or is infinite makes the record one without attitude.
  if (!std::isfinite(heading) || !std::isfinite(pitch))
    return;
  m_lastAttitudeTick.store(TickNow());
  StoreAntennaOrientation(heading);
  StoreAntennaPitch(pitch);
  if (roll) {
    roll->NewSlope(pitch);
    roll->SetCommsState(COMMS_CONNECTED);
  }
  NotifyAll(PSM_ATTITUDE_UPDATED, 0, 0);
}

void CGPS::ProcessIdleTick()
{
  if (const std::shared_ptr<McLib::Component> component = ReceiverComponent()) {
    int age = 0;
    double quality = 0.0;
    bool found = false;
    {
      McLib::ComponentLock hold(*component);
      const Json::Value& links = Member(hold.Status(), "DataLinkStatus");
      if (links.isArray() && links.size() > 0) {
        found = true;
        age = StatusInt(Member(links[0], "secondsSinceLastMsg"), LinkCorrectionAge());
        quality = StatusDouble(Member(links[0], "linkQuality"), LinkQuality());
      }
    }
    if (found)
      StoreLinkValues(age, quality, LinkCorrectionType());
  }
  RadioLinkMessage();
}

// --- Static observation ---

bool CGPS::MakeObservation(SensorObservation& observation)
{
  observation.sensor = this;
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  const bool fast = FastPositioningActive();
  StopFastPositioning();
  observation.point.SetGrid(kUnset, kUnset, kUnset);
  if (CSiteParameters* site = CSiteParameters::Instance())
    if (jp_Calvoro::CStdTransform* localization = site->Localization())
      observation.point.SetTransformation(*localization);
  CStaticGPSObservationDlg dialog(this, &observation);
  const bool ok = dialog.DoModal() == IDOK;
  if (fast)
    StartFastPositioning();
  return ok;
}

} // namespace mc
