#include "dovrel/mc/DualGPS.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/LPSDiagnosticsDlg.h"
#include "dovrel/mc/PortField.h"
#include "dovrel/mc/RuntimeBinding.h"
#include "dovrel/mc/RuntimeStatus.h"
#include "pemrin/FeedbackSounds.h"
#include "pemvis/TSElevationControlButton.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "sabrel/LogFile.h"

#include <json/value.h>

#include <cmath>

namespace mc {

namespace {

// A precision within twice the moving limit (`strict`: below it); an unset one, which no record
// has reported yet, is within nothing.
bool Within(double value, double limit, bool strict)
{
  if (value == JGPS_UnsetDouble)
    return false;
  return strict ? value < 2.0 * limit : value <= 2.0 * limit;
}

} // namespace

CUskrennPomvera::CUskrennPomvera(const CString& name, const CString& component, CXMLMachineFile& file,
                                 HANDLE changeEvent, DeploymentManager* manager)
    : CPomvera(name, component, file, changeEvent, nullptr, {}, {}, manager)
{
}

bool CUskrennPomvera::OpenComponents()
{
  if (!CGPS::OpenComponents())
    return false;
  // The filter's positions take the place of the receiver's local ones: the binding replaces
  // (and so disconnects) the one to "localPositionOutput".
  Bind(LocalPositionBinding(), kExtrapolator, "positionOutput", &CGPS::ProcessPositionUpdated);
  return PortOf(LocalPositionBinding()) != nullptr;
}

bool CUskrennPomvera::PositionDataValid(CString& message, bool precise)
{
  if (LocalizationMissing(message))
    return false;
  if (!CommsConnected())
    return false;
  if (!precise)
    return true;
  return Within(PosHorzRMS(), MaxAllowableMovingHorzPrecisions(), false) &&
         Within(PosVertRMS(), MaxAllowableMovingVertPrecisions(), false);
}

bool CUskrennPomvera::CheckAcceptablePositionQuality()
{
  return CommsConnected() && Within(PosHorzRMS(), MaxAllowableMovingHorzPrecisions(), true) &&
         Within(PosVertRMS(), MaxAllowableMovingVertPrecisions(), true);
}

void CUskrennPomvera::SetPosRMS(double horizontal, double vertical)
{
  StorePrecisions(horizontal, vertical);
}

} // namespace mc

// --- The runtime total station of the heading system ---

namespace mc {

namespace {

// The filter's solution code of a usable position.
constexpr int kFilterFixed = 6;
// The station's tracking code while it searches for the prism ('2').
constexpr int kTrackingSearching = 50;
// The status of an instrument that is not level.
constexpr int kNotLevel = 63;
constexpr UINT IDS_LPS_NOT_RESPONDING = 15710;

} // namespace

CUskrennLPS::CUskrennLPS(CString name, CXMLMachineFile& file, void* changeEvent, bool negateZ,
                         DeploymentManager* manager)
    : CLPS(name, file, changeEvent, manager), m_bNegateZ(negateZ), m_manager(manager)
{
}

CUskrennLPS::~CUskrennLPS()
{
  CUskrennLPS::CloseComms();
  // Disconnected outside the binding lock: a handler that runs meanwhile takes it, and the
  // disconnect waits for that handler.
  std::unique_ptr<RuntimeBinding> station;
  std::unique_ptr<RuntimeBinding> filter;
  {
    std::lock_guard<std::mutex> hold(m_bindingLock);
    station = std::move(m_stationBinding);
    filter = std::move(m_filterBinding);
  }
  if (station)
    station->Disconnect();
  if (filter)
    filter->Disconnect();
  CUskrennLPS::EndDiagnostics();
}

std::shared_ptr<McLib::Component> CUskrennLPS::StationComponent() const
{
  std::lock_guard<std::mutex> hold(m_bindingLock);
  return m_stationBinding && m_filterBinding ? m_stationBinding->Shared() : nullptr;
}

bool CUskrennLPS::IsOnline() const
{
  const std::shared_ptr<McLib::Component> station = StationComponent();
  return station && station->State() == McLib::ComponentState::Running &&
         StatusReportsOnline(station->GetStatus());
}

bool CUskrennLPS::IsSensorOnline() const
{
  return IsOnline() && MetadataReceived();
}

bool CUskrennLPS::CallOperation(const std::string& name, const Json::Value& parameter)
{
  const std::shared_ptr<McLib::Component> station = StationComponent();
  return station && station->CallOperation(name, parameter);
}

void CUskrennLPS::RestartConnection()
{
  const std::shared_ptr<McLib::Component> station = StationComponent();
  if (!station)
    return;
  station->Stop();
  if (m_waits.RestartPause)
    StationClock().Sleep(m_waits.RestartPause);
  station->Start();
}

bool CUskrennLPS::OpenSensorComms(bool)
{
  m_bUserCancelled.store(false);
  ClearMetadataReceived();
  SetCommsState(COMMS_CONNECTING);
  ProgressConnection(0);
  Update();
  DeploymentManager& manager = m_manager ? *m_manager : DeploymentManager::Instance();
  {
    std::unique_lock<std::mutex> hold(m_bindingLock);
    if (!m_stationBinding) {
      auto binding = std::make_unique<RuntimeBinding>(manager, kStation);
      hold.unlock();
      binding->Component().Start();
      binding->BindPort("metaDataOutput", [this] { ProcessSensorInfo(); });
      binding->Stream(1);
      hold.lock();
      m_stationBinding = std::move(binding);
    }
    if (!m_filterBinding) {
      auto binding = std::make_unique<RuntimeBinding>(manager, kExtrapolator);
      binding->BindPort("positionOutput", [this] { ProcessPositionUpdated(); });
      hold.unlock();
      binding->Stream(1);
      hold.lock();
      m_filterBinding = std::move(binding);
    }
  }
  RestartConnection();
  m_bPositionValid.store(false);
  if (!IsVirtual()) {
    for (int poll = 0; poll < m_waits.ConnectPolls && !IsSensorOnline() && !ConnectAborted(); ++poll) {
      ProgressConnection(poll);
      if (m_waits.ConnectPoll)
        StationClock().Sleep(m_waits.ConnectPoll);
    }
  }
  if (!IsSensorOnline() || ConnectAborted()) {
    SetCommsState(COMMS_DISCONNECTED);
    return false;
  }
  CompleteConnection();
  m_bTrackingActive.store(true); // the station's ready flag
  SetCommsState(COMMS_CONNECTED);
  Update();
  {
    std::lock_guard<std::mutex> hold(m_monitorLock);
    m_monitor.Start([this](HANDLE stop) {
      while (StationClock().WaitAny(1, &stop, m_waits.MonitorStep) != WAIT_OBJECT_0) {
      }
    });
  }
  // A new connection starts without a valid position, an observation or fast positioning.
  m_bPositionValid.store(false);
  m_bMeasuring.store(false);
  m_bFastPositioning.store(false);
  return true;
}

void CUskrennLPS::StopMonitor()
{
  std::lock_guard<std::mutex> hold(m_monitorLock);
  m_monitor.Stop();
}

bool CUskrennLPS::CloseComms()
{
  if (const std::shared_ptr<McLib::Component> station = StationComponent())
    station->Stop();
  StopMonitor();
  return CLPS::CloseComms();
}

void CUskrennLPS::ProcessPositionUpdated()
{
  McLib::OutputPort* port = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_bindingLock);
    port = m_filterBinding ? m_filterBinding->Port() : nullptr;
  }
  if (GetCommsState() != COMMS_CONNECTED || !port || !port->HasData())
    return;
  const double x = PortField<double>(*port, "x");
  const double y = PortField<double>(*port, "y");
  const double z = PortField<double>(*port, "z");
  const int solution = PortField<unsigned char>(*port, "status.solution");
  CGeoPoint point(x, y, m_bNegateZ ? -z : z);
  if (IsSensorOnline()) {
    UpdateRadioLink(true);
    m_bSearchFlag.store(false);
    m_bSearchingAfterLoss.store(false);
  } else {
    m_bTrackingActive.store(false);
    m_bTargetLocked.store(false);
    UpdateRadioLink(false);
    UpdateTracking(false);
  }
  // A coordinate that is not a number or is infinite is no position, whatever the filter's
  // solution: not valid, and not handed to the machine.
  const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
  const bool valid = solution == kFilterFixed && finite;
  UpdatePositionDataValid(valid);
  const bool wasValid = m_bPositionValid.exchange(valid);
  if (wasValid && !valid)
    _failurebeep();
  else if (!wasValid && valid)
    _successbeep();
  if (valid) {
    applyCurrentTransitionOffset(point);
    UpdatePath(point, m_dPositionPrecision);
  }
  if (!finite)
    return;
  NewPosition(point);
  NotifyAll(PSM_NEW_POSITION, 0, 0);
}

CLPSPositionData CUskrennLPS::GetInfo()
{
  CLPSPositionData record;
  McLib::OutputPort* meta = nullptr;
  McLib::OutputPort* filter = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_bindingLock);
    meta = m_stationBinding ? m_stationBinding->Port() : nullptr;
    filter = m_filterBinding ? m_filterBinding->Port() : nullptr;
  }
  if (!meta || !meta->HasData())
    return record;
  record.timestamp = static_cast<std::uint32_t>(PortField<unsigned long long>(*meta, "timestamp"));
  record.horizontalAngle = PortField<float>(*meta, "current_horizontal_angle");
  record.distance = PortField<float>(*meta, "distance");
  record.verticalAngle = PortField<float>(*meta, "current_vertical_angle");
  record.trackingStatus = PortField<int>(*meta, "tracking_status");
  record.errorFlags = PortField<int>(*meta, "error_flags");
  record.stationNorthing = PortField<double>(*meta, "station_northing");
  record.stationEasting = PortField<double>(*meta, "station_easting");
  record.stationElevation = PortField<double>(*meta, "station_elevation");
  record.instrumentHeight = PortField<double>(*meta, "instrument_height");
  record.verticalSearchWindow = PortField<float>(*meta, "vertical_search_window");
  record.horizontalSearchWindow = PortField<float>(*meta, "horizontal_search_window");
  if (filter) {
    record.position[0] = PortField<double>(*filter, "x");
    record.position[1] = PortField<double>(*filter, "y");
    record.position[2] = PortField<double>(*filter, "z");
  }
  DeploymentManager& manager = m_manager ? *m_manager : DeploymentManager::Instance();
  record.stateText = manager.GetStateAsString();
  record.errorText = LPSErrorText(record.errorFlags);
  // The table without its "Disconnected" case: this record has no has-data flag of its own.
  record.trackingText = LPSTrackingText(true, record.trackingStatus);
  if (record.trackingText.empty())
    record.trackingText = L"Unknown";
  return record;
}

void CUskrennLPS::ProcessSensorInfo()
{
  const CLPSPositionData record = GetInfo();
  m_info.Store(record);
  ApplySensorInfo(record);
}

void CUskrennLPS::CalculatePosition(ULONGLONG& timestamp)
{
  TS_Measurement m;
  GetTrackHVD(m);
  const bool level = static_cast<int>(m.status) != kNotLevel;
  if (m.HasDistance()) {
    SetTargetHVD(geo_hvd{m.horizontalAngle, m.verticalAngle, m.slopeDistance});
    m_dwLastLockTime.store(m.time);
    m_bTargetLocked.store(true);
    m_bSearchFlag.store(false);
    m_bSearchingAfterLoss.store(false);
    UpdateTracking(true);
    NotifyAll(PSM_TRACKING_GAINED, 0, 0);
  } else {
    if (CLogFile* log = m_pLog.load())
      log->Text(L"Obs is not 3D", 1);
    m_bTargetLocked.store(false);
    NotifyAll(PSM_TRACKING_LOST, 0, 0);
    UpdateTracking(false);
  }
  UpdateInstrumentIsLevel(level);
  // No position and no sound here: both come from the filter.
  m_nPositionJavaTime.store(timestamp);
}

bool CUskrennLPS::PositionDataValid(CString& message, bool)
{
  Update();
  const bool valid = m_bPositionValid.load();
  if (!valid) {
    message.LoadString(IDS_LPS_NOT_RESPONDING);
  } else {
    TS_Measurement m;
    GetTrackHVD(m);
    if (static_cast<int>(m.status) == kTrackingSearching)
      message.LoadString(tsstrings::kSearchingForPrism);
  }
  UpdatePositionDataValid(valid);
  return valid;
}

CSensorButton* CUskrennLPS::GetButton(CWnd* parent, UINT id)
{
  CSensorButton* button = CLPS::GetButton(parent, id);
  if (button)
    WithButton([](CTSElevationControlButton& b) { b.EnableDRmode(true); });
  return button;
}

void CUskrennLPS::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  auto* page = new CLPSDiagnosticsDlg(kStation, CString(CLPSDiagnosticsDlg::Widen(kStation).c_str()), &m_info, sheet);
  m_pages.push_back(page);
  pages.push_back(page);
}

void CUskrennLPS::EndDiagnostics()
{
  for (CLPSDiagnosticsDlg* page : m_pages) {
    if (page->m_hWnd)
      page->DestroyWindow();
    delete page;
  }
  m_pages.clear();
  CLPS::EndDiagnostics();
}

void CUskrennLPS::UpdateHeadingValid(bool valid)
{
  WithButton([valid](CTSElevationControlButton& b) { b.UpdateHeadingValid(valid); });
}

void CUskrennLPS::UpdateInitialisedState(bool initialised)
{
  WithButton([initialised](CTSElevationControlButton& b) { b.UpdateInitialisedState(initialised); });
}

} // namespace mc
