// The sister brand's robotic tracking: starting it through a search, the search result and the
// "*ST" lines on the read thread, the published positions, losses and silence on the event
// thread, stopping it, and one measurement on request.
#include "dovrel/totalstation/MireloRoboticTS.h"

#include "dovrel/totalstation/MireloFormats.h"
#include "pemrin/FeedbackSounds.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/gui/WinUser.h"
#include "sabrel/LogFile.h"

#include <cstring>

namespace {

// Runs prism tracking from search to stop across three threads. Starting either resumes continuous
// measurement or sends a search, whose "OK" reaches the read thread and signals the event thread
// to begin measuring. After that the read thread stores the newest line under the measurement lock
// and signals again, and the event thread turns it into a position, a gained or lost lock, and
// notifications. The running, stopping and ignore flags decide whether a line is still wanted, so
// their order around commands matters. A measurement on request bypasses this path and reads its
// own reply.
bool BeginsWith(const char* line, const char* prefix)
{
  return line && std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

} // namespace

// --- Starting and stopping ---

bool CMireloRoboticTS::BeginContinuous()
{
  if (!StartContinuousMeasurement())
    return false;
  // IsTrackingResponse takes lines only while running and not stopping, so both flags change after
  // the instrument has accepted the start.
  m_bRunning.store(true);
  m_bStopping.store(false);
  m_bFastPositioning.store(true);
  WithButton([](CTSElevationControlButton& b) { b.UpdateSupposedlyTracking(true); });
  return true;
}

bool CMireloRoboticTS::StartFastPositioning()
{
  const CStationClock& clock = StationClock();
  m_bFastPositioning.store(false);
  m_bLocked.store(false);
  m_dwLastPositionTime.store(clock.TickCount());
  m_dwLastTrackedTick.store(0xffffffff);
  // With a measurement under way or the running flag still set, the prism is taken as found and
  // the output simply resumes. Otherwise a search goes first.
  if (m_bMeasuring.load() || m_bRunning.load()) {
    if (BeginContinuous())
      return true;
    SetAutoTrackingMode('0', 0);
  } else {
    // The result is ignored, because it is also false when there was nothing to stop.
    StopFastPositioning();
    // Continuous measurement starts once the search reports the prism found.
    if (SetAutoTrackingMode('1', 0))
      return true;
  }
  ::MessageBeep(MB_ICONHAND);
  WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(false); });
  return false;
}

bool CMireloRoboticTS::StopFastPositioning()
{
  // Read once, so that the display and the flags follow the same case throughout. During a
  // measurement the display stays on, since tracking is about to resume.
  const bool measuring = m_bMeasuring.load();
  auto displaysOff = [&] {
    WithButton([&](CTSElevationControlButton& b) {
      if (!measuring) {
        b.UpdateSupposedlyTracking(false);
        b.UpdateTracking(false);
      }
    });
  };
  displaysOff();
  if (!IsConnected())
    return false;
  // Without continuous tracking there may still be a search or a repeating measurement to end;
  // false also means that neither was found.
  if (!m_bRunning.load()) {
    if (m_bSearchActive.load())
      return StopSearch();
    const int level = m_nEDMLevel.load();
    return (level == 2 || level == 4) ? StopRepeatMeas() : false;
  }
  // Lines that still come while the output stops are dropped.
  m_bIgnore.store(true);
  // Set before the command, so that EventTimeout does not take the coming silence for a lost
  // prism.
  m_bStopping.store(true);
  if (!StopRepeatMeas()) {
    ::MessageBeep(MB_ICONHAND);
    m_bStopping.store(false);
    StationClock().Sleep(m_mireloWaits.StopFailurePause);
    return false;
  }
  if (!ChangeToSingleMeasurement()) {
    ::MessageBeep(MB_ICONHAND);
    return false;
  }
  // During a measurement the running and stopping flags stay set and "*TBSP" is not sent; this
  // lets StartFastPositioning resume without a search.
  if (!measuring) {
    m_bRunning.store(false);
    m_bStopping.store(false);
    if (!SetAutoTrackingMode('0', 0)) {
      m_bStopping.store(true);
      m_bRunning.store(true);
      SetTrackingIndicator(m_bTrackingIndicator.load());
      ::MessageBeep(MB_ICONHAND);
      return false;
    }
    m_bFastPositioning.store(false);
  }
  m_bLocked.store(false);
  m_bIgnore.store(false);
  displaysOff();
  return true;
}

// --- Read thread ---

bool CMireloRoboticTS::IsTrackingResponse(const char* line)
{
  // At least 22 characters are required, so a short "*ST" answer is not taken for a measurement.
  return m_bRunning.load() && !m_bStopping.load() && line && std::strlen(line) > 21 &&
         BeginsWith(line, "*ST");
}

bool CMireloRoboticTS::IsRotationResponse(const char* line)
{
  return m_bRotating.load() && line && std::strlen(line) >= 2 && BeginsWith(line, "OK");
}

bool CMireloRoboticTS::IsSearchResponse(const char* line)
{
  // "OK" also answers ordinary commands, hence the check for an active search. This test looks at
  // the first letter only; ExtractSearchResponse then declines a line with 'O' that does not begin
  // with "OK".
  return m_bSearchActive.load() && line && std::strlen(line) >= 2 && (line[0] == 'O' || line[0] == 'E');
}

bool CMireloRoboticTS::ExtractSearchResponse(const char* line)
{
  if (BeginsWith(line, "OK")) {
    const bool general = EndGeneralSearch(TS_QUICKLOCK_DONE);
    m_bSearchActive.store(false);
    // The event makes the event thread start continuous measurement. A general search must not do
    // that, as its result belongs to whoever polls the quick-lock status.
    if (!general)
      ::SetEvent(SearchFinishedEvent());
    return true;
  }
  if (line && line[0] == 'E') {
    EndGeneralSearch(TS_QUICKLOCK_NONE);
    m_bSearchActive.store(false);
    WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(false); });
    return true;
  }
  return false;
}

bool CMireloRoboticTS::EndGeneralSearch(TS_QuickLockReturn result)
{
  // The result of a general search is taken out of the line stream, so the quick-lock status
  // learns it here; the one who polls that status starts tracking. A cancelled search keeps its
  // status.
  if (!m_bGeneralSearch.exchange(false))
    return false;
  int running = TS_QUICKLOCK_RUNNING;
  m_nQuickLock.compare_exchange_strong(running, result);
  return true;
}

bool CMireloRoboticTS::ExtractMeasurement(const char* line, bool)
{
  // The character after "*ST" tells the kind of line; the length test comes first so that index 3
  // exists.
  if (!line || std::strlen(line) < 4 || (line[3] != '2' && line[3] != '3'))
    return false;
  // True although nothing is stored: the line counts as handled.
  if (m_bIgnore.load())
    return true;
  // Unrequested lines are read in the instrument's own units, whereas TakeRequestedLine uses the
  // command's angle unit and the system's feet.
  const auto parsed = mirelo::ReadStLine(line, m_nInstrumentAngleUnit.load(), m_bInstrumentFeet.load());
  if (!parsed)
    return false;
  {
    std::lock_guard<std::mutex> hold(m_measurementLock);
    TS_Measurement& m = m_trackMeasurement;
    m.time = StationClock().TickCount();
    m.flags = parsed->m.flags;
    m.target = parsed->tiltError ? '?' : 't';
    m.status = mirelo::TrackingStatus(parsed->statusNumber);
    // Only valid values are overwritten, but the flags were replaced above. An old distance can
    // therefore remain in the record, and readers must check the flags before using it.
    if (m.flags & TS_HANGLE_VALID)
      m.horizontalAngle = parsed->m.horizontalAngle;
    if (m.flags & TS_VANGLE_VALID)
      m.verticalAngle = parsed->m.verticalAngle;
    if (m.flags & TS_DISTANCE_VALID)
      m.slopeDistance = parsed->m.slopeDistance;
  }
  ApplyBattery(parsed->battery, false);
  ::SetEvent(NewTrackingEvent());
  return true;
}

// --- Event thread ---

void CMireloRoboticTS::EventOccurred(HANDLE event)
{
  if (event == NewTrackingEvent())
    NewTrackingPosition(2000);
  else if (event == SearchFinishedEvent())
    SearchFinished();
  else
    StationClock().Sleep(1);
  const bool valid = m_bPositionValid.load();
  WithButton([&](CTSElevationControlButton& b) { b.UpdatePositionDataValid(valid); });
}

bool CMireloRoboticTS::SearchFinished()
{
  // A failed start also ends the instrument's own tracking, so it does not go on following a prism
  // without output.
  if (!BeginContinuous()) {
    SetAutoTrackingMode('0', 0);
    ::MessageBeep(MB_ICONHAND);
    WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(false); });
  }
  return false;
}

void CMireloRoboticTS::LoseTarget()
{
  LogText(L"Not tracking target");
  WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(false); });
  m_bPositionValid.store(false);
}

bool CMireloRoboticTS::NewTrackingPosition(int)
{
  // An event signalled just before a stop can arrive after it and is dropped here.
  if (!m_bRunning.load())
    return false;
  TS_Measurement m;
  GetTrackHVD(m);
  const bool measured = m.HasDistance() && m.HasAngles();
  if (measured) {
    // Sounds only on the change to locked, not for each further line.
    if (!m_bLocked.load() && !m_bStopping.load())
      _successbeep();
    m_bLocked.store(true);
    const geo_hvd hvd{m.horizontalAngle, m.verticalAngle, m.slopeDistance};
    SetTargetHVD(hvd);
    LogHVD(hvd, 0);
    if (CLogFile* log = m_pLog.load()) {
      // The sign goes into the label and the magnitude into the number: -0.002 is logged as
      // "dVA=-" followed by 0.002.
      log->Text(m.modelValue1 < 0 ? L"dVA=-" : L"dVA=", 0);
      log->Angle(m.modelValue1 < 0 ? -m.modelValue1 : m.modelValue1, 1);
    }
    geo_nee grid;
    ReduceToGrid(hvd, grid);
    CGeoPoint point(grid);
    UpdatePath(point, 0.001);
    m_dwLastPositionTime.store(m.time);
    m_bLostLock.store(false);
  } else {
    LogText(L"Obs is not 3D");
    // Status '2' or '3' marks a loss, and a later '0' then stops tracking. A '0' with no loss
    // before it does not, and an incomplete line with another status leaves the lock as it was.
    const bool lost = m.status == '2' || m.status == '3';
    if (lost)
      m_bLostLock.store(true);
    if (m.status == '0' && m_bLostLock.load()) {
      StopFastPositioning();
      m_bLostLock.store(false);
      _failurebeep();
    }
    if (lost) {
      m_bLocked.store(false);
      LoseTarget();
      NotifyAll(PSM_TRACKING_LOST, 0, 0);
    }
  }
  CGeoPoint p;
  if (ExtrapolatePosition(0, 0.0, p) && p.Ok3DGrid()) {
    NewPosition(p);
    if (AdjustDialogOpen())
      NotifyAll(PSM_NEW_POSITION, 0, 0);
  }
  if (m_bLocked.load()) {
    WithButton([](CTSElevationControlButton& b) {
      if (!b.IsTracking())
        b.UpdateTracking(true);
    });
    m_bPositionValid.store(true);
    NotifyAll(PSM_TRACKING_GAINED, 0, 0);
  }
  // Stamped last, after the target has been set: MakeObservation waits for this tick and then
  // reads the position at once. Incomplete lines move only the second stamp.
  const DWORD now = StationClock().TickCount();
  if (measured)
    m_dwLastMeasuredTick.store(now);
  m_dwLastTrackedTick.store(now);
  return true;
}

void CMireloRoboticTS::EventTimeout()
{
  // Silence is expected while stopping, idle or measuring, so it means nothing then.
  if (m_bStopping.load() || !m_bRunning.load() || m_bMeasuring.load())
    return;
  {
    std::lock_guard<std::mutex> hold(m_measurementLock);
    m_trackMeasurement.status = '3';
  }
  // LoseTarget clears the valid flag below, so continued silence beeps only once.
  if (m_bPositionValid.load())
    _failurebeep();
  m_bLocked.store(false);
  // Cleared so that a '0' arriving after mere silence does not stop tracking. The running flag
  // stays set, and the next complete line locks again.
  m_bLostLock.store(false);
  LoseTarget();
  if (FastPositioningActive())
    NotifyAll(PSM_TRACKING_LOST, 0, 0);
}

// --- One measurement on request ---

bool CMireloRoboticTS::MeasureWithRetry(const char* command, std::string& reply)
{
  bool ok = Exchange(command, true, &reply);
  // A busy instrument answers '!': the command again, twice at the most.
  for (int i = 0; ok && !reply.empty() && reply[0] == '!' && i < 2; ++i) {
    // The old '!' is removed before the command is repeated. After three busy answers the result
    // is still true with '!' as the reply, which TakeRequestedLine refuses.
    ClearReply();
    ok = Exchange(command, true, &reply);
  }
  return ok;
}

bool CMireloRoboticTS::TakeRequestedLine(const std::string& reply, TS_Measurement& m, int& battery,
                                         bool& tilt)
{
  // Refused before anything is written, so the caller's measurement stays unchanged.
  if (reply.size() <= 12 || (reply.rfind("*ST2", 0) != 0 && reply.rfind("*ST3", 0) != 0))
    return false;
  const auto line = mirelo::ReadStLine(reply, m_nCommandAngleUnit.load(), SystemFeet());
  if (!line)
    return false;
  m.horizontalAngle = line->m.horizontalAngle;
  m.verticalAngle = line->m.verticalAngle;
  m.slopeDistance = line->m.slopeDistance;
  m.flags = line->m.flags;
  m.status = mirelo::TrackingStatus(line->statusNumber);
  m.time = StationClock().TickCount();
  battery = line->battery;
  tilt = line->tiltError;
  return true;
}

bool CMireloRoboticTS::TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel)
{
  // With no flags set, a failed exchange or unreadable reply ends below as a measurement without
  // distance, and the call returns false.
  m.flags = 0;
  m.target = 't';
  const bool running = m_bRunning.load();
  const bool autoLock = m_bAutoLockMeasure.load();
  const bool reflectorless = ReflectorlessMode();
  // "*ST2" is used only when idle, with lock on measuring and a reflector; the other cases use
  // "*ST3".
  const char* command = (running || !autoLock || reflectorless) ? "*ST3" : "*ST2";
  std::string reply;
  if (MeasureWithRetry(command, reply)) {
    int battery = 100;
    bool tilt = false;
    if (TakeRequestedLine(reply, m, battery, tilt)) {
      ApplyBattery(battery, false);
      if (tilt) {
        m.target = '?';
        ::SetEvent(OverTiltedEvent());
      }
    }
    m.time = StationClock().TickCount();
    if (!m.HasDistance()) {
      // A missing distance stops the output in two cases: idle without auto lock at status '3' or
      // '0', and running with auto lock at status '3'.
      if ((!running && !autoLock && (m.status == '3' || m.status == '0')) ||
          (running && autoLock && m.status == '3'))
        StopRepeatMeas();
    }
  } else {
    m.time = StationClock().TickCount();
    if (!running && autoLock && !reflectorless)
      StopRepeatMeas();
  }
  // Also reached after a failure; only a measurement with a distance goes on to be published.
  LogReduceAndFeed(m, 0.01);
  if (!m.HasDistance())
    return false;
  PublishExtrapolated(200);
  return true;
}
