// CStationSimulatorCore: what every simulated robotic total station shares, whichever robotic
// station class it stands in for (`Base`, a CHalvexRoboticTS or a class derived from it). The
// simulated prism is the sensor point itself: it moves along the heading over the design surface
// (one step per tick while fast positioning is on, an idle wait of a second otherwise), carries
// the machine's other simulators along rigidly, places a plausible instrument station beside the
// project's surface on its first move and measures the angles and distance from that station; a
// recorded position log can be played back through it.
//
// Only a simulator that drives itself (DrivesItself) runs an update thread; the others move when
// moved. Threads: the update thread runs the ticks or the playback; keys, settings and the moves
// of other simulators come from their own threads. The simulation lock (recursive: a move calls
// the followers, which may call back) is held for a whole tick, a whole move and each setter; the
// button is used only under the station's button lock. The update thread is stopped
// cooperatively with the station's bounded join.
//
// A class deriving from this one calls OpenSensorComms(true) at the end of its constructor, so
// that its own answers (DrivesItself, Noise) are in place when the thread starts.
#pragma once

#include "dovrel/sensor/PositionSensorSimulator.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace stationsim {

// The mount names under which a sensor's button shows no name of its own.
inline bool IsImplementName(const CString& name)
{
  return name == L"Implement Left" || name == L"Implement Right" || name == L"Implement Left Secondary" ||
         name == L"Implement Right Secondary" || name == L"Implement Middle";
}

// The position a live tick moves from: one other than the origin (0, 0, 0).
inline bool AwayFromOrigin(CGeoPoint& p)
{
  return std::fabs(p.Northing()) > 0.0009 || std::fabs(p.Easting()) > 0.0009 || std::fabs(p.Elevation()) > 0.0009;
}

} // namespace stationsim

template <class Base> class CStationSimulatorCore : public Base, public CPositionSensorSimulator {
public:
  CStationSimulatorCore(CString name, CXMLMachineFile& file, void* wakeEvent, CGeoPoint& start,
                        std::vector<CPositionSensorSimulator*> followers, bool hasRadio)
      : Base(name, file, wakeEvent), CPositionSensorSimulator(name, file, wakeEvent, start, followers),
        m_bHasRadio(hasRadio)
  {
    CPositionSensorSimulator::m_strName = name;
    m_dHeading = 0.0;
    m_dSpeed = 0.0;
    m_hSimStop = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    this->m_bTargetLocked.store(true);
  }
  ~CStationSimulatorCore() override
  {
    CStationSimulatorCore::CloseComms();
    if (m_hSimStop)
      ::CloseHandle(m_hSimStop);
  }

  void SetHasRadio(bool on) { m_bHasRadio.store(on); }
  bool HasRadio() override { return m_bHasRadio.load(); }
  bool UpdateThreadRunning()
  {
    std::lock_guard<std::mutex> hold(this->m_threadLock);
    return m_pUpdateThread != nullptr;
  }
  // The simulated position (under the simulation lock).
  CGeoPoint SimulatedPosition()
  {
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    return m_ptPosition;
  }

  // --- Comms and tracking ---
  bool CloseComms() override
  {
    CWinThread* thread = this->TakeThread(m_pUpdateThread);
    if (!thread)
      return true;
    ::SetEvent(m_hSimStop);
    this->StopThread(thread, "simulator");
    this->SetCommsState(COMMS_DISCONNECTED);
    this->WithButton([](CTSElevationControlButton& b) {
      b.UpdateCommsStatus(false);
      b.Update();
    });
    return true;
  }
  bool StartFastPositioning() override
  {
    this->m_bTrackingActive.store(true);
    this->m_bTargetLocked.store(true);
    const bool shown = this->IsTracking();
    this->WithButton([&](CTSElevationControlButton& b) { b.UpdateSupposedlyTracking(shown); });
    this->m_bFastPositioning.store(true);
    return true;
  }
  bool StopFastPositioning() override
  {
    this->m_bTargetLocked.store(false);
    this->WithButton([](CTSElevationControlButton& b) { b.UpdateSupposedlyTracking(false); });
    this->m_bFastPositioning.store(false);
    return true;
  }

  // --- Heading, speed and pose (metres per tick; 0.2 m a tick for each unit of velocity) ---
  void SetSimulatorVelocity(double velocity) override { Locked([&] { m_dSpeed = velocity * 0.2; }); }
  // Turns by `delta` times 3 degrees, unnormalised; the followers do not turn.
  void AdjustSimulatorHeading(double delta) override
  {
    Locked([&] { m_dHeading += delta * 0.05235987755982989; });
  }
  bool SimHeading(double& heading) override
  {
    Locked([&] { heading = m_dHeading; });
    return true;
  }
  void SetSimHeading(double heading) override { Locked([&] { m_dHeading = heading; }); }
  bool SimReversing() override
  {
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    return m_dSpeed < 0.0;
  }
  double Velocity() override
  {
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    return m_dSpeed;
  }
  void SetSimPosition(CGeoPoint& position) override { Locked([&] { m_ptPosition = position; }); }
  void SetSimulatorHeightOffset(double offset) override { Locked([&] { m_dHeightOffset = offset; }); }
  // A simulator with followers has no heading of its own unless it sits on an independent blade.
  bool GetHeading(double& heading) override
  {
    {
      std::lock_guard<std::recursive_mutex> hold(m_simLock);
      if (!m_vecSimulators.empty() && !m_bOnIndependentBlade)
        return false;
    }
    return SimHeading(heading);
  }
  bool LockAndReadNEZ(geo_nee& p) override
  {
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    p = {m_ptPosition.Northing(), m_ptPosition.Easting(), m_ptPosition.Elevation()};
    return true;
  }

  // --- Button ---
  CSensorButton* GetButton(CWnd* parent, UINT id) override
  {
    CSensorButton* button = CTotalStation::GetButton(parent, id);
    const bool connected = this->CommsConnected();
    const CString name = CPositionSensor::m_strName;
    this->WithButton([&](CTSElevationControlButton& b) {
      if (connected) {
        b.UpdateCommsStatus(true);
        b.SetWithinDesignArea(false);
        b.UpdatePositionDataValid(true);
        b.UpdateTracking(true);
      }
      if (!stationsim::IsImplementName(name))
        b.SetName(name);
    });
    return button;
  }
  void DeleteButton() override { CTotalStation::DeleteButton(); }
  void UpdateDisplayAuto(bool on) override
  {
    this->WithButton([&](CTSElevationControlButton& b) { b.UpdateDisplayAuto(on); });
    this->m_bDisplayAuto = on;
  }
  void UpdateAuto(bool on) override
  {
    this->WithButton([&](CTSElevationControlButton& b) { b.UpdateAuto(on); });
  }

  // --- Simulation ---
  // One tick: a step along the heading (turned a quarter in a U-turn), down onto the design
  // surface with the noise and the height offset, the move, the path estimator, the course.
  void UpdatePosition() override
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
    this->m_itElevation.Intersection(candidate, m_dHeading, hit, along, across);
    double elevation = hit.Elevation();
    if (elevation != GEO_UNSET)
      elevation -= this->m_itElevation.AdditionalOffset();
    if (elevation == GEO_UNSET || elevation == 0.0 || hit.Elevation() == GEO_UNSET)
      elevation = m_dSurfaceElevation;
    else
      m_dSurfaceElevation = elevation;
    if (!m_bSteadyElevation)
      elevation += (Noise() % 10 - 5) * 0.0002;
    candidate.SetGridElevation(elevation + m_dHeightOffset);
    ChangeSimulatorPos(candidate);
    this->UpdatePath(candidate, 0.1);
    CGeoPoint ahead;
    this->ExtrapolatePosition(0, 0.0, ahead);
    if (m_bCourseOnlyInUTurn && !m_bUTurnMode)
      return;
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
  // A move to `position`: the followers keep their offsets, the sensor gets the position raised
  // by the keyed offset, the station is placed when still unset, the observation from the
  // station is made and an open adjust dialog is told.
  void ChangeSimulatorPos(CGeoPoint& position) override
  {
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    MoveFollowers(position);
    CGeoPoint sensor(position);
    sensor.AdjustGridElevation(m_dKeyedOffset);
    this->NewPosition(sensor);
    PlaceStationNear(sensor);
    geo_nee station, target;
    this->GetStation(station);
    sensor.GetGrid(target);
    geo_hvd hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    geo_calc_obs(station, this->GetInstrumentHeight(), target, 0.0, hvd, 1.0);
    this->SetTargetHVD(hvd);
    if (this->AdjustDialogOpen())
      this->NotifyAll(PSM_NEW_POSITION, 0, 0);
    m_ptPosition = position;
  }
  // A played-back record: a record of the right-hand implement sensor ("Ri...") moves only the
  // followers named "Implement Right"; any other moves this simulator.
  void UpdatePlaybackPosition() override
  {
    CLogFile* log = CPositionSensor::m_PosSensorLogFile.load();
    if (!log)
      return;
    CGeoPoint point(log->GetNorthing(), log->GetEasting(), log->GetElevation());
    if (log->GetSensorName().Left(2) != L"Ri") {
      ChangeSimulatorPos(point);
      this->UpdatePath(point, 0.01);
      CGeoPoint ahead;
      this->ExtrapolatePosition(0, 0.0, ahead);
      return;
    }
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    for (CPositionSensorSimulator* follower : m_vecSimulators)
      if (follower && follower->m_strName == L"Implement Right")
        follower->ChangeSimulatorPos(point);
  }

protected:
  // Connected, tracking, the update thread started when the simulator drives itself, the
  // connecting dialog and the button told.
  bool OpenSensorComms(bool) override
  {
    CloseComms();
    this->m_bUserCancelled.store(false);
    this->SetCommsState(COMMS_CONNECTED);
    this->m_bPositionValid.store(true);
    {
      std::lock_guard<std::mutex> hold(this->m_threadLock);
      if (DrivesItself() && !m_pUpdateThread) {
        ::ResetEvent(m_hSimStop);
        m_pUpdateThread = this->StartThread(&CStationSimulatorCore::UpdateThreadProc, THREAD_PRIORITY_NORMAL);
      }
    }
    if (this->m_pConnectDlg)
      this->m_pConnectDlg->CommsOpened();
    const bool displayAuto = this->m_bDisplayAuto;
    this->WithButton([&](CTSElevationControlButton& b) {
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
  // Whether this simulator runs its own update thread.
  virtual bool DrivesItself() = 0;
  // A draw of the elevation noise, a value of rand()'s spread.
  virtual int Noise() = 0;
  template <class F> void Locked(F f)
  {
    std::lock_guard<std::recursive_mutex> hold(m_simLock);
    f();
  }

  HANDLE m_hSimStop = nullptr;
  CWinThread* m_pUpdateThread = nullptr; // under the station's thread lock
  std::atomic<bool> m_bHasRadio;
  // The course (pass position, turn) advances only in U-turn mode; otherwise on every tick.
  bool m_bCourseOnlyInUTurn = false;
  std::recursive_mutex m_simLock;

private:
  static UINT UpdateThreadProc(void* simulator)
  {
    static_cast<CStationSimulatorCore*>(simulator)->UpdateLoop();
    return 0;
  }
  void UpdateLoop()
  {
    if (CPositionSensor::PlaybackMode()) {
      PlayBackPositionLog(m_hSimStop, &this->Clock());
      return;
    }
    for (;;) {
      const DWORD period =
          this->FastPositioningActive() ? this->m_waits.SimulatorTrackingPeriod : this->m_waits.SimulatorIdlePeriod;
      if (this->StationClock().WaitAny(1, &m_hSimStop, period) != WAIT_TIMEOUT)
        return;
      CGeoPoint p;
      if (this->FastPositioningActive() && this->GetPosition(p) && stationsim::AwayFromOrigin(p))
        UpdatePosition();
    }
  }
  void MoveFollowers(CGeoPoint& to)
  {
    for (CPositionSensorSimulator* follower : m_vecSimulators) {
      if (!follower)
        continue;
      CGeoLine line(m_ptPosition, follower->m_ptPosition);
      CGeoLine moved(to, line.GridAzimuth(), line.GridHDistance(), line.GeoidGrade());
      CGeoPoint end = moved.EndPt();
      follower->ChangeSimulatorPos(end);
    }
  }
  // The station 5 m south of the surface's default position and 5 m east of it, less 10 m for
  // each follower, when the station is unset and the project has a current surface.
  void PlaceStationNear(CGeoPoint& position)
  {
    geo_nee station;
    this->GetStation(station);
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
    const double followers = static_cast<double>(m_vecSimulators.size());
    const double elevation = place.Elevation() != GEO_UNSET ? place.Elevation() : position.Elevation() - 1.5;
    std::lock_guard<std::mutex> hold(this->m_targetLock);
    this->m_station = {place.Northing() - 5.0, place.Easting() + 5.0 - 10.0 * followers, elevation};
  }
};
