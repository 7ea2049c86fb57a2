#include "dovrel/vendrak/GPS.h"

#include "dovrel/gnss/JSkyMessages.h"
#include "dovrel/gnss/StaticGPSObservationDlg.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/PositionSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "zentha/DebugOutput.h"

#include <cmath>
#include <cwchar>
#include <vector>

namespace vendrak {

namespace {

// The unset value of a hub coordinate.
constexpr double kUnset = 2e-308;
// The fix types of the hub and the position-fix flags they stand for.
constexpr WORD kFixFlags[] = {0x00, 0x03, 0x03, 0x0B, 0x1B};
// Position-fix flag of a valid position.
constexpr WORD kFixValid = 0x02;
// Debug lines, and notices to the windows, for unusable positions in a row.
constexpr unsigned kNoFixMessages = 4;

} // namespace

std::atomic<unsigned> CGPS::s_noFixMessages{0};
std::atomic<std::uint8_t> CGPS::s_lastFixType{0};

CGPS::CGPS(const CString& name, CXMLMachineFile& file, HANDLE handle, std::uint8_t sensorUid,
           ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory, const Settings& settings)
    : ::CGPS(name, file, handle, std::move(buttonFactory), std::move(adjustmentFactory)), m_sensorUid(sensorUid),
      m_settings(settings)
{
  m_bFastPositioning.store(true);
  CreateEvents();
}

CGPS::~CGPS()
{
  // The read thread uses the events and the sensors: it ends before either goes.
  CloseAndEndThreads();
  // A connect that found the hub between the close and the threads' end started this class's own
  // read thread: it ends too, before the events it waits on close.
  StopReadThread();
  CloseEvents();
  m_pPositionSensor.store(nullptr);
  m_pAttitudeSensor.store(nullptr);
}

void CGPS::CreateEvents()
{
  for (HANDLE* event : {&m_hPositionEvent, &m_hSatellitesEvent, &m_hAttitudeEvent})
    if (!*event)
      *event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!m_hStopEvent)
    m_hStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

void CGPS::CloseEvents()
{
  // The hub sensors outlive this receiver: they must not keep signalling its handles.
  if (CGPSPositionSensor* position = m_pPositionSensor.load()) {
    if (position->GetDataEventHandle() == m_hPositionEvent)
      position->ClearPositionChangeEvent();
    position->ClearSatelliteChangeEvent();
  }
  if (CAttitudeSensor* attitude = m_pAttitudeSensor.load())
    if (attitude->GetDataEventHandle() == m_hAttitudeEvent)
      attitude->SetDataEventHandle(nullptr);
  for (HANDLE* event : {&m_hPositionEvent, &m_hSatellitesEvent, &m_hAttitudeEvent, &m_hStopEvent})
    if (*event) {
      ::CloseHandle(*event);
      *event = nullptr;
    }
}

CSensorFactory& CGPS::Factory() const
{
  return m_settings.factory ? *m_settings.factory : CSensorFactory::Instance();
}

void CGPS::DebugLine(const wchar_t* text) const
{
  if (m_settings.debugOutput)
    m_settings.debugOutput(text);
  else
    qelv_util::DebugOutput(text);
}

// --- Connection ---

bool CGPS::OpenSensorComms(bool)
{
  std::lock_guard open(OpenConfigureLock());
  // A cancel given after this connect was asked for stands (it was cleared then), and so does a
  // close: it ends the connect before the hub is looked for. An open called otherwise starts
  // uncancelled and unclosed.
  bool asked = false;
  if (!BeginConnectSequence(asked))
    return false;
  const auto aborted = [&] { return ConnectAborted() || (asked && ClosedSinceConnectAsked()); };
  CConnectingToSensorDlg* dialog = ConnectingDialog();
  if (dialog)
    dialog->CommsProgress(0);

  CGPSPositionSensor* position = nullptr;
  for (int attempt = 0; attempt < m_settings.openAttempts; ++attempt) {
    position = Factory().GetGPSPositionSensor(m_sensorUid, false);
    if (position)
      break;
    PauseFor(m_settings.openPause);
    if (aborted())
      return false;
    if (dialog)
      dialog->CommsProgress(-1);
  }
  if (!position)
    return false;
  m_pPositionSensor.store(position);

  ResetCGPSVariables();
  m_pAttitudeSensor.store(Factory().GetAttitudeSensor(kAttitudeSensorUID, false));

  // A close or cancel given meanwhile (also before the hub was found at the first try) ends the
  // connect here: no receiver reports connected without its read thread. The heading's slope is
  // marked connecting only past this point, so an ended connect leaves it as it was.
  if (aborted())
    return false;
  DualSlopeSensor()->SetCommsState(COMMS_CONNECTING);
  SetGPSCommsState(COMMS_CONNECTED);
  if (dialog)
    dialog->CommsOpened();
  {
    std::lock_guard buttons(ButtonLock());
    if (CGPSElevationControlButton* button = StatusButton())
      button->UpdateCommsStatus(true);
  }
  NotifyAll(PSM_COMMS_STATE_CHANGED, 0, 0);
  // The dual-receiver heading comes from the hub's attitude sensor.
  SetOstrevelMode();

  position->SetChangeEvent(m_hPositionEvent, m_hSatellitesEvent);
  if (CAttitudeSensor* attitude = m_pAttitudeSensor.load())
    attitude->SetDataEventHandle(m_hAttitudeEvent);
  ReInitialiseReadThread();
  return true;
}

bool CGPS::CloseComms()
{
  SetGPSCommsState(COMMS_DISCONNECTED);
  // The base waits for a connect thread that may still be opening; only then can no new read
  // thread start, and the running one is stopped.
  const bool result = ::CGPS::CloseComms();
  StopReadThread();
  return result;
}

void CGPS::ReInitialiseReadThread()
{
  // A receiver that is closing or closed is not reopened.
  if (ConnectAborted() || GetCommsState() != COMMS_CONNECTED)
    return;
  std::lock_guard lock(m_threadLock);
  if (m_readThread.joinable()) {
    if (m_bReading.load())
      return;
    m_readThread.join();
  }
  m_bStopReading.store(false);
  ::ResetEvent(m_hStopEvent);
  m_bReading.store(true);
  m_readThread = std::thread([this] { ReadThread(); });
}

void CGPS::StopReadThread()
{
  std::lock_guard lock(m_threadLock);
  m_bStopReading.store(true);
  if (m_hStopEvent)
    ::SetEvent(m_hStopEvent);
  if (m_readThread.joinable())
    m_readThread.join();
}

bool CGPS::ReadThreadActive() const
{
  return m_bReading.load();
}

// --- The read thread ---

void CGPS::FindAttitudeSensor(bool create)
{
  if (m_pAttitudeSensor.load())
    return;
  if (CAttitudeSensor* attitude = Factory().GetAttitudeSensor(kAttitudeSensorUID, create)) {
    attitude->SetDataEventHandle(m_hAttitudeEvent);
    m_pAttitudeSensor.store(attitude);
  }
}

void CGPS::ReadThread()
{
  const HANDLE events[] = {m_hPositionEvent, m_hSatellitesEvent, m_hAttitudeEvent, m_hStopEvent};
  while (!m_bStopReading.load()) {
    FindAttitudeSensor(true);
    const DWORD result = ::WaitForMultipleObjects(4, events, FALSE, m_settings.eventWait);
    if (m_bStopReading.load())
      break;
    // An attitude sensor that went offline signals no data: the heading's slope it gave goes
    // invalid here, until its next heading.
    if (CAttitudeSensor* attitude = m_pAttitudeSensor.load())
      if (DualSlopeSensor()->GetCommsState() == COMMS_CONNECTED && !attitude->IsOnline())
        DualSlopeSensor()->SetCommsState(COMMS_DISCONNECTED);
    CGPSPositionSensor* position = m_pPositionSensor.load();
    if (result == WAIT_OBJECT_0) {
      if (position) {
        std::uint64_t timestamp = 0;
        geo_nee point{kUnset, kUnset, kUnset};
        float horizontal = 0.0f, vertical = 0.0f;
        std::uint8_t fix = 0;
        if (position->GetPosition(timestamp, point.north, point.east, point.elev, horizontal, vertical, fix))
          ProcessPosition(timestamp, point, horizontal, vertical, fix);
      }
    } else if (result == WAIT_OBJECT_0 + 1) {
      TakeSatellites();
    } else if (result == WAIT_OBJECT_0 + 2) {
      TakeAttitude();
    } else if (result == WAIT_TIMEOUT) {
      OnStatusChange(position && position->IsOnline());
    } else if (result != WAIT_OBJECT_0 + 3) {
      OnStatusChange(false);
    }
  }
  OnStatusChange(false);
  m_bReading.store(false);
}

void CGPS::TakeSatellites()
{
  CGPSPositionSensor* position = m_pPositionSensor.load();
  if (!position)
    return;
  // Read outside the position lock: the hub sensor's own lock is never taken under it.
  std::vector<gps_SatelliteData> satellites;
  position->GetSatellites(satellites);
  int gps = 0, glonass = 0, sbas = 0;
  for (const gps_SatelliteData& satellite : satellites) {
    // The receiver's numbering: 1-37 GPS, 38-70 GLONASS, 120-138 SBAS; the other systems count
    // only in the total.
    const JSatelliteSystem system = JGPSSatelliteSystem(satellite.number);
    gps += system == JSatelliteSystem::GPS;
    glonass += system == JSatelliteSystem::GLONASS;
    sbas += system == JSatelliteSystem::SBAS;
  }
  const int total = static_cast<int>(satellites.size());
  {
    std::lock_guard lock(PositionLock());
    m_nListTotal = total;
    m_nListGPS = gps;
    m_nListGLONASS = glonass;
    m_nListSBAS = sbas;
    StoreSatellites(std::move(satellites));
    StoreSatelliteCount(total);
  }
  if (GetCommsState() == COMMS_CONNECTED)
    NotifyAll(PSM_SATELLITES_UPDATED, 0, 0);
}

void CGPS::TakeAttitude()
{
  CAttitudeSensor* attitude = m_pAttitudeSensor.load();
  if (!attitude)
    return;
  float heading = 0.0f, roll = 0.0f;
  const CAttitudeSensor::HeadingType type = attitude->GetHeading(heading);
  if (type == 1 && attitude->GetRoll(roll)) {
    StoreAntennaOrientation(heading);
    StoreAntennaPitch(roll);
    DualSlopeSensor()->NewSlope(roll);
    DualSlopeSensor()->SetCommsState(COMMS_CONNECTED);
    NotifyAll(PSM_ATTITUDE_UPDATED, 0, 0);
  } else {
    DualSlopeSensor()->SetCommsState(COMMS_DISCONNECTED);
  }
}

void CGPS::OnStatusChange(bool online)
{
  if (online)
    return;
  {
    std::lock_guard lock(PositionLock());
    m_nListTotal = m_nListGPS = m_nListGLONASS = m_nListSBAS = 0;
    m_nPosTotal = m_nPosGPS = m_nPosGLONASS = 0;
    StoreSatelliteCount(0);
  }
  SetPosFix(0);
}

void CGPS::UpdatePosFix(std::uint8_t fixType)
{
  {
    std::lock_guard lock(PositionLock());
    m_nPosTotal = m_nListTotal;
    m_nPosGPS = m_nListGPS;
    m_nPosGLONASS = m_nListGLONASS;
  }
  s_lastFixType.store(fixType);
  if (fixType < std::size(kFixFlags))
    SetPosFix(kFixFlags[fixType]);
}

void CGPS::ProcessPosition(std::uint64_t& timestamp, const geo_nee& position, float horizontalRms,
                           float verticalRms, std::uint8_t fixType)
{
  UpdatePosFix(fixType);
  // A clock that stepped back by more than a second starts the sequence again.
  // (Compared as a difference: a sum could wrap for times at the top of the range.)
  const std::uint64_t last = m_lastPositionTime.load();
  if (last > timestamp && last - timestamp > 1000)
    m_lastPositionTime.store(timestamp);

  // A coordinate that is not a number or is infinite is no more a position than the unset one: the
  // hub's frame passed its check, but such a point would be stored and steer the machine.
  const auto set = [](double coordinate) { return coordinate != kUnset && std::isfinite(coordinate); };
  const bool usable =
      set(position.north) && set(position.east) && set(position.elev) && (PosFix() & kFixValid) != 0;
  if (usable) {
    s_noFixMessages.store(0);
    m_noFixNotices.store(0);
    if (timestamp <= m_lastPositionTime.load())
      return; // an old or repeated position
    CGeoPoint point(position);
    {
      std::lock_guard lock(PositionLock());
      m_lastPositionTime.store(timestamp);
    }
    SetPosRMS(horizontalRms, verticalRms);
    const double tolerance = 0.4 * PosHorzRMS();
    m_dPositionPrecision = tolerance;
    UpdatePath(point, tolerance);
    bool given = false;
    if (m_bFastPositioning.load()) {
      NewPosition(point);
      given = true;
      NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
    }
    if (timestamp % 1000 == 0) {
      if (!given)
        NewPosition(point);
      NotifyAll(PSM_NEW_POSITION_SLOW, 0, 0);
    }
    return;
  }

  if (s_noFixMessages.load() < kNoFixMessages) {
    wchar_t line[512];
    std::swprintf(line, std::size(line), L"Position not fixed, %u------\n", static_cast<unsigned>(PosFix()));
    DebugLine(line);
    s_noFixMessages.fetch_add(1);
  }
  // The windows are told by each receiver of its own: another receiver's unusable positions must
  // not use up this one's notices.
  if (m_noFixNotices.load() < kNoFixMessages) {
    m_noFixNotices.fetch_add(1);
    NotifyUI_NoPosition();
  }
  if (timestamp <= m_lastPositionTime.load())
    return;
  {
    std::lock_guard lock(PositionLock());
    m_lastPositionTime.store(timestamp);
  }
  if (m_bFastPositioning.load()) {
    CGeoPoint unset(kUnset, kUnset, kUnset);
    NewPosition(unset);
  }
}

void CGPS::ResetCGPSVariables()
{
  {
    std::lock_guard lock(PositionLock());
    m_nListTotal = m_nListGPS = m_nListGLONASS = m_nListSBAS = 0;
    m_nPosTotal = m_nPosGPS = m_nPosGLONASS = 0;
    StoreSatellites({});
    StoreSatelliteCount(0);
  }
  SetPosFix(0);
}

// --- Fast positioning and observations ---

bool CGPS::StartFastPositioning()
{
  m_bFastPositioning.store(true);
  return true;
}

bool CGPS::StopFastPositioning()
{
  m_bFastPositioning.store(false);
  return true;
}

bool CGPS::MakeObservation(SensorObservation& observation)
{
  observation.sensor = this;
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  const bool fast = m_bFastPositioning.load();
  StopFastPositioning();
  observation.point.SetGrid(kUnset, kUnset, kUnset);
  m_bObservationInProgress.store(true);
  // The hub's positions are grid positions: the dialog measures in grid mode.
  CStaticGPSObservationDlg dialog(true, this, &observation);
  const bool observed = dialog.DoModal() == IDOK;
  if (fast)
    StartFastPositioning();
  m_bObservationInProgress.store(false);
  return observed;
}

// --- Counts ---

int CGPS::PosNumberOfSVs()
{
  std::lock_guard lock(PositionLock());
  return m_nPosTotal;
}

int CGPS::PosNumberOfGPSSVs()
{
  std::lock_guard lock(PositionLock());
  return m_nPosGPS;
}

int CGPS::PosNumberOfGLOSVs()
{
  std::lock_guard lock(PositionLock());
  return m_nPosGLONASS;
}

int CGPS::TrackNumberOfGPSSVs()
{
  std::lock_guard lock(PositionLock());
  return m_nListGPS;
}

int CGPS::TrackNumberOfGLOSVs()
{
  std::lock_guard lock(PositionLock());
  return m_nListGLONASS;
}

int CGPS::TrackNumberOfSBASSVs()
{
  std::lock_guard lock(PositionLock());
  return m_nListSBAS;
}

int CGPS::TrackedSatellites() const
{
  std::lock_guard lock(PositionLock());
  return m_nListTotal;
}

} // namespace vendrak
