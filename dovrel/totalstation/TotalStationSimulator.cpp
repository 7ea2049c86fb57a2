#include "dovrel/totalstation/TotalStationSimulator.h"

#include "dovrel/sensor/SensorClock.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoDegrees = 0.03490658503988659;
constexpr double kThreeDegrees = 0.05235987755982989;

bool ImplementName(const CString& name)
{
  return name == L"Implement Left" || name == L"Implement Right" || name == L"Implement Left Secondary" ||
         name == L"Implement Right Secondary" || name == L"Implement Middle";
}

} // namespace

CTotalStationSimulator::CTotalStationSimulator(CString name, CXMLMachineFile& file, void* wakeEvent,
                                               CGeoPoint& start, std::vector<CPositionSensorSimulator*> twins,
                                               CString)
    : CHalvexRoboticTS(name, file, wakeEvent), CPositionSensorSimulator(name, file, wakeEvent, start, twins)
{
  CPositionSensorSimulator::m_strName = name;
  m_dHeading = 0.0;
  m_dSpeed = 0.0;
  m_hSimStop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_bTargetLocked.store(true);
  OpenSensorComms(true);
  SetTargetHVD({GEO_UNSET, GEO_UNSET, GEO_UNSET});
}

CTotalStationSimulator::~CTotalStationSimulator()
{
  CTotalStationSimulator::CloseComms();
  if (m_hSimStop)
    ::CloseHandle(m_hSimStop);
}

CTotalStationSimulator& CTotalStationSimulator::operator=(const CTotalStationSimulator& other)
{
  if (this == &other)
    return *this;
  CHalvexRoboticTS::operator=(other);
  {
    std::scoped_lock hold(m_simLock, const_cast<CTotalStationSimulator&>(other).m_simLock);
    CPositionSensorSimulator::operator=(other);
  }
  m_bSisterBrand.store(other.m_bSisterBrand.load());
  m_bHasRadio.store(other.m_bHasRadio.load());
  return *this;
}

// --- Lifecycle ---

bool CTotalStationSimulator::OpenSensorComms(bool)
{
  CloseComms();
  m_bUserCancelled.store(false);
  SetCommsState(COMMS_CONNECTED);
  m_bPositionValid.store(true);
  {
    std::lock_guard<std::mutex> hold(m_threadLock);
    if (m_bOwnThread.load() && !m_pUpdateThread) {
      ::ResetEvent(m_hSimStop);
      m_pUpdateThread = StartThread(&CTotalStationSimulator::UpdateThreadProc, THREAD_PRIORITY_NORMAL);
    }
  }
  if (m_pConnectDlg)
    m_pConnectDlg->CommsOpened();
  const bool displayAuto = m_bDisplayAuto;
  WithButton([&](CTSElevationControlButton& b) {
    b.UpdateCommsStatus(true);
    b.SetWithinDesignArea(false);
    b.UpdatePositionDataValid(true);
    b.UpdateTracking(true);
    b.UpdateDisplayAuto(displayAuto);
    b.Update();
  });
  StartFastPositioning();
  return true;
}

bool CTotalStationSimulator::CloseComms()
{
  CWinThread* thread = TakeThread(m_pUpdateThread);
  if (!thread)
    return true;
  ::SetEvent(m_hSimStop);
  StopThread(thread, "simulator");
  SetCommsState(COMMS_DISCONNECTED);
  WithButton([](CTSElevationControlButton& b) {
    b.UpdateCommsStatus(false);
    b.Update();
  });
  return true;
}

bool CTotalStationSimulator::UpdateThreadRunning()
{
  std::lock_guard<std::mutex> hold(m_threadLock);
  return m_pUpdateThread != nullptr;
}

UINT CTotalStationSimulator::UpdateThreadProc(void* simulator)
{
  static_cast<CTotalStationSimulator*>(simulator)->UpdateLoop();
  return 0;
}

void CTotalStationSimulator::UpdateLoop()
{
  if (PlaybackMode()) {
    PlayBackPositionLog(m_hSimStop, &Clock());
    return;
  }
  for (;;) {
    const DWORD period = FastPositioningActive() ? m_waits.SimulatorTrackingPeriod : m_waits.SimulatorIdlePeriod;
    if (StationClock().WaitAny(1, &m_hSimStop, period) != WAIT_TIMEOUT)
      return;
    CGeoPoint p;
    if (FastPositioningActive() && GetPosition(p) &&
        (std::fabs(p.Northing()) > 0.0009 || std::fabs(p.Easting()) > 0.0009 || std::fabs(p.Elevation()) > 0.0009))
      UpdatePosition();
  }
}

// --- Tracking ---

bool CTotalStationSimulator::StartFastPositioning()
{
  m_bTrackingActive.store(true);
  m_bTargetLocked.store(true);
  WithButton([](CTSElevationControlButton& b) { b.UpdateSupposedlyTracking(true); });
  m_bFastPositioning.store(true);
  return true;
}

bool CTotalStationSimulator::StopFastPositioning()
{
  m_bTargetLocked.store(false);
  const bool shown = m_bTrackingActive.load() && m_bTargetLocked.load();
  WithButton([&](CTSElevationControlButton& b) { b.UpdateSupposedlyTracking(shown); });
  m_bFastPositioning.store(false);
  return true;
}

// --- Keys and settings ---

bool CTotalStationSimulator::KeyPressed(unsigned char key)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  switch (key) {
  case VK_LEFT:
  case VK_NUMPAD4:
    RotateSensors(-kTwoDegrees);
    m_dHeading = geo_normalised_bearing(m_dHeading - kTwoDegrees);
    return true;
  case VK_RIGHT:
  case VK_NUMPAD6:
    RotateSensors(kTwoDegrees);
    m_dHeading = geo_normalised_bearing(m_dHeading + kTwoDegrees);
    return true;
  case 'L':
    if (m_bTargetLocked.load())
      StopFastPositioning();
    else
      StartFastPositioning();
    return true;
  default:
    return CPositionSensorSimulator::KeyPressed(key);
  }
}

void CTotalStationSimulator::SetSimulatorVelocity(double velocity)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  m_dSpeed = velocity * 0.2;
}

void CTotalStationSimulator::AdjustSimulatorHeading(double delta)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  m_dHeading += delta * kThreeDegrees;
}

bool CTotalStationSimulator::SimHeading(double& heading)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  heading = m_dHeading;
  return true;
}

void CTotalStationSimulator::SetSimHeading(double heading)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  m_dHeading = heading;
}

bool CTotalStationSimulator::SimReversing()
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  return m_dSpeed < 0.0;
}

double CTotalStationSimulator::Velocity()
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  return m_dSpeed;
}

void CTotalStationSimulator::SetSimPosition(CGeoPoint& position)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  m_ptPosition = position;
}

void CTotalStationSimulator::SetSimulatorHeightOffset(double offset)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  m_dHeightOffset = offset;
}

CGeoPoint CTotalStationSimulator::SimulatedPosition()
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  return m_ptPosition;
}

bool CTotalStationSimulator::GetHeading(double& heading)
{
  {
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    if (!m_vecSimulators.empty() && !m_bOnIndependentBlade)
      return false;
  }
  return SimHeading(heading);
}

bool CTotalStationSimulator::LockAndReadNEZ(geo_nee& p)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  p = {m_ptPosition.Northing(), m_ptPosition.Easting(), m_ptPosition.Elevation()};
  return true;
}

bool CTotalStationSimulator::PositionDataValid(CString&, bool)
{
  return m_bPositionValid.load();
}

// --- Button ---

CSensorButton* CTotalStationSimulator::GetButton(CWnd* parent, UINT id)
{
  CSensorButton* button = CTotalStation::GetButton(parent, id);
  const bool connected = CommsConnected();
  const CString name = CPositionSensor::m_strName;
  WithButton([&](CTSElevationControlButton& b) {
    if (connected) {
      b.UpdateCommsStatus(true);
      b.SetWithinDesignArea(false);
      b.UpdatePositionDataValid(true);
      b.UpdateTracking(true);
    }
    if (!ImplementName(name))
      b.SetName(name);
  });
  return button;
}

void CTotalStationSimulator::DeleteButton()
{
  CTotalStation::DeleteButton();
}

void CTotalStationSimulator::UpdateDisplayAuto(bool on)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateDisplayAuto(on); });
  m_bDisplayAuto = on;
}

void CTotalStationSimulator::UpdateAuto(bool on)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateAuto(on); });
}

// --- Reflector ---

SENSOR_SETPRISMCONSTANT_Error CTotalStationSimulator::SetPrismConstant(double constant, bool apply)
{
  if (apply)
    m_prism.SetConstant(constant);
  return SENSOR_PRISM_CONSTANT_SET;
}

bool CTotalStationSimulator::SetReflectorType(int type, double constant, bool apply)
{
  if (constant != GEO_UNSET && (constant < -0.099 || constant > 0.099))
    return true;
  if (apply) {
    m_prism.SetConstant(constant);
    m_nReflectorType = type;
  }
  m_bReflectorless.store(type == 2);
  return true;
}

bool CTotalStationSimulator::SetReflectorlessMode(bool on)
{
  m_bReflectorless.store(on);
  return true;
}

UINT CTotalStationSimulator::GetSurveyMenuFlags()
{
  UINT f = CTotalStation::GetSurveyMenuFlags();
  if (!m_bSisterBrand.load())
    return f | 0x80u;
  f = (f & ~0x40u) | 0x6000000u;
  if (m_bSearchRequested.load())
    return (f & 0xddffffffu) | 0x10000000u | 0x80u;
  f &= 0xcdffffffu;
  if (FastPositioningActive())
    return f | 0x80u;
  return f | (RCChannel() != TS_INT_UNSET ? 0x20000000u : 0x2000000u) | 0x80u;
}

// --- Simulation ---

void CTotalStationSimulator::UpdatePosition()
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  double offset = 0.0;
  if (m_bUTurnMode && m_bTurning)
    offset = m_dPassPosition <= 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
  const double bearing = geo_normalised_bearing(m_dHeading + offset);
  CGeoPoint candidate(m_ptPosition.Northing() + m_dSpeed * std::cos(bearing),
                      m_ptPosition.Easting() + m_dSpeed * std::sin(bearing), m_ptPosition.Elevation());
  CGeoPoint hit;
  double along = 0.0, across = 0.0;
  m_itElevation.Intersection(candidate, m_dHeading, hit, along, across);
  double elevation = hit.Elevation();
  if (elevation != GEO_UNSET)
    elevation -= m_itElevation.AdditionalOffset();
  if (elevation == GEO_UNSET || elevation == 0.0 || hit.Elevation() == GEO_UNSET)
    elevation = m_dSurfaceElevation;
  else
    m_dSurfaceElevation = elevation;
  if (!m_bSteadyElevation)
    elevation += (static_cast<int>(m_noise() % 10) - 5) * 0.0002;
  candidate.SetGridElevation(elevation + m_dHeightOffset);
  ChangeSimulatorPos(candidate);
  UpdatePath(candidate, 0.1);
  CGeoPoint ahead;
  ExtrapolatePosition(0, 0.0, ahead);
  if (m_bTurning) {
    m_dTurnTravelled += std::fabs(m_dSpeed);
    if (m_dTurnTravelled >= m_dTurnLength) {
      m_bTurning = false;
      m_dSpeed = -m_dSpeed;
    }
  } else {
    m_dPassPosition += m_dSpeed;
    if (m_dPassPosition >= m_dPassLength || m_dPassPosition <= 0.0) {
      m_bTurning = true;
      m_dTurnTravelled = 0.0;
    }
  }
}

void CTotalStationSimulator::MoveTwins(CGeoPoint& to)
{
  for (CPositionSensorSimulator* twin : m_vecSimulators) {
    if (!twin)
      continue;
    CGeoLine line(m_ptPosition, twin->m_ptPosition);
    CGeoLine moved(to, line.GridAzimuth(), line.GridHDistance(), line.GeoidGrade());
    CGeoPoint end = moved.EndPt();
    twin->ChangeSimulatorPos(end);
  }
}

void CTotalStationSimulator::PlaceStationNear(CGeoPoint& position)
{
  geo_nee station;
  GetStation(station);
  if (station.north != GEO_UNSET && station.east != GEO_UNSET && station.elev != GEO_UNSET)
    return;
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  CQJ3Surface* surface = project ? project->CurrentSurface() : nullptr;
  if (!surface)
    return;
  CGeoPoint place;
  surface->DefaultPositionOnSurface(place, nullptr);
  if (!place.Ok2DGrid())
    return;
  const double twins = static_cast<double>(m_vecSimulators.size());
  const double elevation = place.Elevation() != GEO_UNSET ? place.Elevation() : position.Elevation() - 1.5;
  std::lock_guard<std::mutex> hold(m_targetLock);
  m_station = {place.Northing() - 5.0, place.Easting() + 5.0 - 10.0 * twins, elevation};
}

void CTotalStationSimulator::ChangeSimulatorPos(CGeoPoint& position)
{
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  MoveTwins(position);
  CGeoPoint sensor(position);
  sensor.AdjustGridElevation(m_dKeyedOffset);
  NewPosition(sensor);
  PlaceStationNear(sensor);
  geo_nee station, target;
  GetStation(station);
  sensor.GetGrid(target);
  geo_hvd hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_calc_obs(station, GetInstrumentHeight(), target, 0.0, hvd, 1.0);
  SetTargetHVD(hvd);
  if (AdjustDialogOpen())
    NotifyAll(PSM_NEW_POSITION, 0, 0);
  m_ptPosition = position;
}

void CTotalStationSimulator::UpdatePlaybackPosition()
{
  CLogFile* log = m_PosSensorLogFile.load();
  if (!log)
    return;
  CGeoPoint point(log->GetNorthing(), log->GetEasting(), log->GetElevation());
  if (log->GetSensorName().Left(2) != L"Ri") {
    ChangeSimulatorPos(point);
    UpdatePath(point, 0.01);
    CGeoPoint ahead;
    ExtrapolatePosition(0, 0.0, ahead);
    return;
  }
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  for (CPositionSensorSimulator* twin : m_vecSimulators)
    if (twin && twin->m_strName == L"Implement Right")
      twin->ChangeSimulatorPos(point);
}
