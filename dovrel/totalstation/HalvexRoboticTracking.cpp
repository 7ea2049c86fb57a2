// The robotic station's continuous tracking (fast positioning): starting and stopping it, the
// tracking message on the read thread, the published positions and the loss of the target on
// the event thread, and the hand-over of a machine from one robotic station to another.
#include "dovrel/totalstation/HalvexRoboticTS.h"

#include "pemrin/FeedbackSounds.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/gui/WinUser.h"
#include "zentha/Geodesy.h"

void CHalvexRoboticTS::ShowTracking(bool tracking)
{
  WithButton([&](CTSElevationControlButton& b) {
    b.UpdateSupposedlyTracking(tracking);
    b.UpdateTracking(tracking);
  });
}

// Each of the two commands, target search and continuous measurement, gets one more try after an
// "N"; if that fails too, fast positioning stays off and the caller gets false.
bool CHalvexRoboticTS::StartFastPositioning()
{
  const CStationClock& clock = StationClock();
  m_bFastPositioning.store(false);
  m_bTargetLocked.store(false);
  // A stop made earlier is over: while it counted, the silence of this start's instrument would
  // not count as a loss until a first lock.
  m_bStopping.store(false);
  const DWORD now = clock.TickCount();
  // Dated back so that the restart check in NewTrackingPosition is due almost at once. With a wait
  // of 10 s this stores now - 9000; a message without distance 1 ms later gives 9001 > 9000 and
  // the search is sent again, unless a '2' status has marked a search as running.
  m_dwLastLockTime.store(now - static_cast<DWORD>(GetSearchWaitTime()) * 1000u + 1000u);
  m_dwTrackingStart.store(now);
  m_nCounter1.store(0);
  m_nCounter2.store(0);
  m_bSearchingAfterLoss.store(false);
  m_bSearchFlag.store(false);
  m_dwLastTrackedTick.store(0xffffffff);
  bool ok = true;
  // Skipped during a measurement or when tracking is still active, as after a stop made while
  // measuring; then only the continuous measurement has to be started again.
  if (!m_bMeasuring.load() && !m_bTrackingActive.load()) {
    // As tracking is not active here, this only resets the button and returns false before any
    // command is sent, so the result is no failure.
    StopFastPositioning();
    ok = SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0);
    if (!ok)
      ok = SendCommandStringWithChecksum("N") && SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0);
    if (ok)
      SetTrackingIndicator(m_bTrackingIndicator.load());
  }
  if (ok) {
    ok = StartContinuousMeasurement();
    if (!ok)
      ok = SendCommandStringWithChecksum("N") && StartContinuousMeasurement();
  }
  if (!ok) {
    ::MessageBeep(MB_ICONHAND);
    ShowTracking(false);
    return false;
  }
  // Set only after the commands got through: until then NewTrackingPosition returns without
  // publishing and EventTimeout ignores silence. The button shows real tracking later, when the
  // first position with a lock is published.
  m_bTrackingActive.store(true);
  m_bFastPositioning.store(true);
  WithButton([](CTSElevationControlButton& b) { b.UpdateSupposedlyTracking(true); });
  return true;
}

bool CHalvexRoboticTS::StopFastPositioning()
{
  const bool measuring = m_bMeasuring.load();
  WithButton([&](CTSElevationControlButton& b) {
    b.UpdateSupposedlyTracking(false);
    if (!measuring)
      b.UpdateTracking(false);
  });
  // False also means that there was nothing to stop, which is why CloseComms looks at the flag
  // before it calls.
  if (!Connected() || !m_bTrackingActive.load())
    return false;
  m_bTracking.store(true);
  // While this is set, EventTimeout does not treat silence as a loss and a new lock makes no beep.
  // It stays set after a successful stop, until the next start or a message that arrives while
  // tracking is active and locked.
  m_bStopping.store(true);
  if (!ChangeToSingleMeasurement()) {
    ::MessageBeep(MB_ICONHAND);
    m_bStopping.store(false);
    return false;
  }
  // During a measurement only the continuous output ends: automatic tracking, m_bTrackingActive
  // and m_bFastPositioning stay on.
  if (!measuring) {
    // Cleared before the off command so that late messages are no longer published, and so that
    // the CloseComms below does not call back into this method. It is set again if the command
    // fails.
    m_bTrackingActive.store(false);
    if (!SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0)) {
      m_bStopping.store(true);
      m_bTrackingActive.store(true);
      SetTrackingIndicator(m_bTrackingIndicator.load());
      ::MessageBeep(MB_ICONHAND);
      return false;
    }
    if (PortString() == L"Serial Remote") {
      CloseComms();
      NotifyAll(PSM_FAST_POSITIONING_STOPPED, 0, 0);
      m_bTracking.store(false);
    }
    m_bFastPositioning.store(false);
  }
  m_bTargetLocked.store(false);
  m_bTracking.store(false);
  ShowTracking(false);
  return true;
}

bool CHalvexRoboticTS::CloseComms()
{
  // A stop that fails must not keep the port open, so the flags it would have cleared are cleared
  // here and closing goes on.
  if (m_bTrackingActive.load() && !StopFastPositioning()) {
    m_bTrackingActive.store(false);
    m_bTargetLocked.store(false);
    m_bTracking.store(false);
  }
  // A request left pending would make IsSearching report a search on a closed connection.
  m_bSearchRequested.store(false);
  ShowTracking(false);
  m_bFastPositioning.store(false);
  m_bPositionValid.store(false);
  return CHalvexTS::CloseComms();
}

bool CHalvexRoboticTS::ExtractMeasurement(const char* message, bool tracking)
{
  const auto parsed = tsformat::ParseTrackingMessage(message ? message : "");
  if (!parsed)
    return false;
  if (tracking)
    SendCommandStringWithChecksum("N");
  else
    SendAckResponse();
  {
    // Stored before the event is signalled, so the woken event thread finds this message. There is
    // no queue: a newer message replaces one not yet read.
    std::lock_guard<std::mutex> hold(m_measurementLock);
    TS_Measurement& m = m_trackMeasurement;
    m = parsed->m;
    // Set after the copy, which would overwrite it. Both the time since the last lock and the
    // length of a silence are reckoned from this tick.
    m.time = StationClock().TickCount();
  }
  LearnFace(parsed->face);
  ApplyBattery(parsed->battery, false);
  ::SetEvent(NewTrackEvent());
  if (m_bStopping.load() && m_bTrackingActive.load() && m_bTargetLocked.load())
    m_bStopping.store(false);
  return true;
}

void CHalvexRoboticTS::EventOccurred(HANDLE event)
{
  if (event == NewTrackEvent())
    NewTrackingPosition(static_cast<int>(m_waits.NewTrackTimeout));
  const bool valid = m_bPositionValid.load();
  WithButton([&](CTSElevationControlButton& b) { b.UpdatePositionDataValid(valid); });
}

bool CHalvexRoboticTS::NewTrackingPosition(int timeoutMs)
{
  if (!m_bTrackingActive.load())
    return false;
  TS_Measurement m;
  GetTrackHVD(m);
  const bool measured = m.HasDistance() && m.HasAngles();
  if (measured) {
    if (!m_bTargetLocked.load() && !m_bStopping.load())
      _successbeep();
    m_bTargetLocked.store(true);
    if (m.status == '1')
      m_bSearchRequested.store(false);
    const geo_hvd hvd{m.horizontalAngle, m.verticalAngle, m.slopeDistance};
    SetTargetHVD(hvd);
    geo_nee grid;
    ReduceToGrid(hvd, grid);
    CGeoPoint point(grid);
    // Corrected before it enters the path, so that the path holds positions already fitted to the
    // station that was taken over.
    applyCurrentTransitionOffset(point);
    UpdatePath(point, 0.001);
    // The message's own arrival time, so a delay on the event thread does not count towards the
    // time since the lock.
    m_dwLastLockTime.store(m.time);
    m_bSearchFlag.store(false);
    m_bSearchingAfterLoss.store(false);
    m_bLostWhileSearching.store(false);
  } else {
    switch (m.status) {
    case '2':
      // From here until a '3', a '0' that ends the search, a measured position or a new start, the
      // loss and restart checks below are skipped.
      m_bLostWhileSearching.store(true);
      m_bSearchingAfterLoss.store(true);
      break;
    case '3':
      m_bSearchingAfterLoss.store(false);
      break;
    case '0':
      // A '0' ends fast positioning only if a '2' came earlier or a requested search is still
      // pending; otherwise it changes nothing here.
      if (m_bLostWhileSearching.load() || m_bSearchRequested.load()) {
        StopFastPositioning();
        m_bLostWhileSearching.store(false);
        m_bSearchRequested.store(false);
        m_bSearchingAfterLoss.store(false);
        _failurebeep();
      }
      break;
    case '1':
      m_bSearchRequested.store(false);
      break;
    default:
      break;
    }
    if (!m_bSearchingAfterLoss.load()) {
      // Unsigned subtraction stays right when the tick counter wraps: 0x00000100 - 0xFFFFFF00 is
      // 0x200, or 512 ms.
      const DWORD sinceLock = m.time - m_dwLastLockTime.load();
      if (sinceLock > static_cast<DWORD>(timeoutMs)) {
        m_bTargetLocked.store(false);
        ShowTracking(false);
        m_bPositionValid.store(false);
        NotifyAll(PSM_TRACKING_LOST, 0, 0);
      }
      const DWORD restart = static_cast<DWORD>(GetSearchWaitTime()) * 1000u;
      // The first test keeps a wait of 0 from wrapping restart - 1000 to a huge number; with 0 the
      // search is never restarted here. With 10 s it restarts once more than 9000 ms have passed
      // since the lock, and no position is published for that message.
      if (restart >= 1000u && sinceLock > restart - 1000u) {
        SetAutoTrackOn();
        m_bSearchRequested.store(false);
        StationClock().Sleep(m_waits.SearchRestartPause);
        return false;
      }
    }
  }
  CGeoPoint p;
  // Also reached after a message without distance, so a short gap can be bridged by extrapolation.
  // The lock and the valid flag hold until the time since the lock exceeds timeoutMs.
  if (ExtrapolatePosition(0, 0.0, p) && p.Ok3DGrid()) {
    NewPosition(p);
    if (AdjustDialogOpen())
      NotifyAll(PSM_NEW_POSITION, 0, 0);
  }
  if (m_bTargetLocked.load()) {
    WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(true); });
    m_bPositionValid.store(true);
    NotifyAll(PSM_TRACKING_GAINED, 0, 0);
  }
  const DWORD now = StationClock().TickCount();
  if (measured)
    m_dwLastMeasuredTick.store(now);
  m_dwLastTrackedTick.store(now);
  return true;
}

void CHalvexRoboticTS::EventTimeout()
{
  if (m_bStopping.load() || !m_bTrackingActive.load())
    return;
  TS_Measurement m;
  GetTrackHVD(m);
  // The clock is read after the message. The other way round, a message arriving in between could
  // be newer than the clock value, and the unsigned difference would wrap to a very long silence.
  const DWORD since = StationClock().TickCount() - m.time;
  int status = '3';
  // A short silence counts as '3', one of at least the search wait time as '2'. Only without a
  // lock is the station asked, and a four-character reply starting "Q0" turns the status into '0',
  // which stops fast positioning.
  if (since >= static_cast<DWORD>(GetSearchWaitTime()) * 1000u) {
    status = '2';
    if (!m_bTargetLocked.load()) {
      std::string reply;
      if (Request("C50", true, &reply) && reply.size() == 4 && reply[0] == 'Q' && reply[1] == '0')
        status = '0';
    }
  }
  {
    // Taken only after the request has finished, so that ExtractMeasurement on the read thread is
    // not blocked while a reply is awaited.
    std::lock_guard<std::mutex> hold(m_measurementLock);
    m_trackMeasurement.status = status;
  }
  // Sounds once per loss, because the valid flag is cleared below and set again only with a new
  // locked position.
  if (m_bPositionValid.load())
    _failurebeep();
  if (status == '0')
    StopFastPositioning();
  m_bTargetLocked.store(false);
  m_bLostWhileSearching.store(false);
  ShowTracking(false);
  m_bPositionValid.store(false);
  if (m_bFastPositioning.load() && !m_bReportHold.load())
    NotifyAll(PSM_TRACKING_LOST, 0, 0);
}

// --- Hand-over ---

double CHalvexRoboticTS::GetTransitionNorthingCorrection()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_dCorrectionN;
}

double CHalvexRoboticTS::GetTransitionEastingCorrection()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_dCorrectionE;
}

double CHalvexRoboticTS::GetTransitionElevationCorrection()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_dCorrectionZ;
}

void CHalvexRoboticTS::SetTransitionNorthingCorrection(double value)
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  m_dCorrectionN = value;
}

void CHalvexRoboticTS::SetTransitionEastingCorrection(double value)
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  m_dCorrectionE = value;
}

bool CHalvexRoboticTS::isTransitioning()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_bTransitioning;
}

geo_nee CHalvexRoboticTS::LastTransition()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_lastOffset;
}

double CHalvexRoboticTS::CurrentTransitionDistance()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  return m_dCurrentTransitionDistance;
}

void CHalvexRoboticTS::startTransition(CGeoPoint other, double distance)
{
  // The point is copied and m_csData released before the transition lock is taken, so the two are
  // not held together.
  CGeoPoint own;
  ::EnterCriticalSection(&m_csData);
  own = m_ptCurrent;
  ::LeaveCriticalSection(&m_csData);
  std::lock_guard<std::mutex> hold(m_transitionLock);
  m_ptTransitionStart = own;
  m_lastOffset = {own.Northing() - other.Northing(), own.Easting() - other.Easting(),
                  own.Elevation() - other.Elevation()};
  m_bTransitioning = true;
  m_dTransitionDistance = distance;
}

void CHalvexRoboticTS::cancelTransition()
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  // Only the fading elevation offset ends here. The northing and easting corrections stay in
  // force, and LastTransition still returns the last offset.
  m_dCurrentElevationOffset = 0.0;
  m_bTransitioning = false;
  m_dTransitionDistance = 0.0;
  m_dCurrentTransitionDistance = GEO_UNSET;
}

void CHalvexRoboticTS::applyCurrentTransitionOffset(CGeoPoint& position)
{
  std::lock_guard<std::mutex> hold(m_transitionLock);
  if (m_bTransitioning) {
    geo_nee start, at;
    m_ptTransitionStart.GetGrid(start);
    position.GetGrid(at);
    const double d = geo_horz_dist(start, at);
    m_dCurrentTransitionDistance = d;
    // The elevation offset fades linearly with the horizontal distance from the start point. With
    // an offset of 0.04 over a distance of 10, a position 2.5 away is corrected by 0.75 * 0.04 =
    // 0.03, and from 10 on by nothing.
    m_dCurrentElevationOffset = m_dTransitionDistance != 0.0 && d < m_dTransitionDistance
                                    ? (1.0 - d / m_dTransitionDistance) * m_lastOffset.elev
                                    : 0.0;
    // Zero ends the transition for good, so driving back towards the start point does not bring
    // the offset back. A transition distance of 0 or equal elevations end it at the first
    // position.
    if (m_dCurrentElevationOffset == 0.0)
      m_bTransitioning = false;
  }
  geo_nee grid;
  position.GetGrid(grid);
  // Northing and easting do not fade: they are subtracted in full from each position, with or
  // without a transition.
  grid.north -= m_dCorrectionN;
  grid.east -= m_dCorrectionE;
  if (m_bTransitioning)
    grid.elev -= m_dCurrentElevationOffset;
  position.SetGrid(grid);
}

void CHalvexRoboticTS::takeOverSensor(CHalvexRoboticTS* other, bool smooth, double distance)
{
  // A call during a running transition only cancels it; nothing is taken over, whatever `other`
  // is.
  if (isTransitioning()) {
    cancelTransition();
    return;
  }
  if (!other || other == this)
    return;
  CGeoPoint own;
  ::EnterCriticalSection(&m_csData);
  own = m_ptCurrent;
  ::LeaveCriticalSection(&m_csData);
  CGeoPoint from;
  ::EnterCriticalSection(&other->m_csData);
  from = other->m_ptCurrent;
  ::LeaveCriticalSection(&other->m_csData);
  // Without a valid position of the other station the offset becomes zero instead of a difference
  // from unusable coordinates.
  if (!from.Ok3DGrid())
    from = own;
  if (smooth) {
    startTransition(from, distance);
    // Locked only after startTransition has returned, since that method takes the same
    // non-recursive mutex.
    std::lock_guard<std::mutex> hold(m_transitionLock);
    m_dCorrectionZ = 0.0;
  } else {
    std::lock_guard<std::mutex> hold(m_transitionLock);
    m_lastOffset = {own.Northing() - from.Northing(), own.Easting() - from.Easting(),
                    own.Elevation() - from.Elevation()};
  }
  const geo_nee offset = LastTransition();
  double elevationOffset = other->AdditionalElevationOffset();
  // In a smooth hand-over the elevation difference is left to the fading offset. Otherwise it goes
  // into the fixed offset at once: 0.10 from the other station, no correction and a difference of
  // 0.04 give 0.14. The other's correction must be read before it is zeroed below.
  if (!smooth)
    elevationOffset += other->GetTransitionElevationCorrection() + offset.elev;
  SetElevationOffset(elevationOffset);
  if (CTSElevationControlButton* button = other->getElevationButton()) {
    // The button moves to this station; the other lets go of it, so that its later tracking
    // updates do not reach the same button.
    setButton(button);
    other->setButton(nullptr);
  }
  {
    std::lock_guard<std::mutex> hold(m_transitionLock);
    m_dCorrectionN = offset.north;
    m_dCorrectionE = offset.east;
  }
  {
    // The two stations' transition locks are taken one after the other, never nested, so opposite
    // hand-overs cannot deadlock on them.
    std::lock_guard<std::mutex> hold(other->m_transitionLock);
    other->m_dCorrectionN = 0.0;
    other->m_dCorrectionE = 0.0;
    other->m_dCorrectionZ = 0.0;
  }
  other->SetNoChangeEvent(true);
  SetNoChangeEvent(false);
}
