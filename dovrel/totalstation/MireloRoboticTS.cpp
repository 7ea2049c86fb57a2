// The sister brand's robotic station: its command set, connection, search window, search and
// quick lock, head turns, and observations.
#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/RoboticTSStatusDlg.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/totalstation/MireloFormats.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TurnArrowDlg.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/ProgressCtrl.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/gui/WinUser.h"
#include "zentha/PlatformInfo.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Turns the station's operations into text commands sent through Exchange and records their
// outcome in atomic flags that the read and event threads also use. Operations that cannot run
// beside continuous output note whether tracking is on, stop it, do their work and start it again.
// Whether a restart needs a new prism search depends on the running flag: if it is still set,
// StartFastPositioning goes straight back to continuous measurement. Searches and quick locks
// share one status, which moves on from "running" when the answer arrives or the lock is
// cancelled. Observations either take a freshly tracked position or interrupt tracking to measure.
bool Begins(const std::string& text, const char* prefix)
{
  return text.rfind(prefix, 0) == 0;
}

} // namespace

CMireloRoboticTS::CMireloRoboticTS(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CMireloTS(name, file, wakeEvent)
{
  m_dwEventTimeout.store(2500);
  m_bSearchSpiralGS.store(false);
  AddEvent(ModelEvent1()); // a new tracking measurement
  AddEvent(ModelEvent2()); // the search has found the prism
}

CMireloRoboticTS::~CMireloRoboticTS()
{
  // A connect sequence that has not yet opened the link runs this class's overrides too.
  if (m_pReadThread || m_pEventThread || GetCommsState() != COMMS_DISCONNECTED || Connecting())
    CMireloRoboticTS::CloseComms();
  // A thread that did not end within the join wait still calls this station's overrides: it is
  // waited for before the base classes' destruction begins.
  ReapStuckThreads(INFINITE);
  // The station owns the dialog, so its window is destroyed before the object is deleted.
  if (m_pTurnDlg && m_pTurnDlg->m_hWnd)
    m_pTurnDlg->DestroyWindow();
  delete m_pTurnDlg;
}

void CMireloRoboticTS::ShowTracking(bool supposedly, bool tracking)
{
  WithButton([&](CTSElevationControlButton& b) {
    b.UpdateSupposedlyTracking(supposedly);
    b.UpdateTracking(tracking);
  });
}

UINT CMireloRoboticTS::GetSurveyMenuFlags()
{
  UINT flags = CTotalStation::GetSurveyMenuFlags() & ~0x2u;
  if (IsRobotic())
    flags |= 0x35u;
  else
    flags = (flags | 0x5u) & ~0x12u;
  // The mask clears 0x40 and the three search bits 0x02000000, 0x10000000 and 0x20000000, so the
  // choice below starts from none. An active search sets 0x10000000. With no search and no
  // tracking, the bits are 0x02000000 without RC, 0x20000000 with RC, and 0x22000000 with RC and a
  // spiral. While tracking without a search they stay clear.
  flags = ((flags & ~0x40u) | 0x04000080u) & 0xcdffffbfu;
  if (m_bSearchActive.load())
    flags |= 0x10000000u;
  else if (!FastPositioningActive())
    flags |= !IsUseRC() ? 0x02000000u : (m_bSearchSpiralGS.load() ? 0x22000000u : 0x20000000u);
  return flags;
}

bool CMireloRoboticTS::IsRadioConnection()
{
  if (!_handheldCanHaveInBuildRS1Radio())
    return false;
  if (PortString().Left(6) != L"Serial")
    return false;
  // The port number that means the radio depends on the handheld: 2 on version 6, 3 on the others.
  // Port 3 on version 6 is therefore not a radio connection.
  return GetComPortNumber() == (static_cast<int>(_handheldVersion()) == 6 ? 2 : 3);
}

// --- Link ---

unsigned long CMireloRoboticTS::GetSendCommandTimeout()
{
  // Reflectorless turns keep the budget of their text instead of the reflectorless one.
  if (m_pComms && ReflectorlessMode() && Begins(CommandText(), "*DH"))
    return 4000;
  return CMireloTS::GetSendCommandTimeout();
}

bool CMireloRoboticTS::PingConnection()
{
  // The ping is the same text as StopRepeatMeas, so it also ends a continuous output left on. The
  // two differ in the cancel flag, which StopRepeatMeas clears unconditionally.
  ClearCancelUnlessConnecting();
  return Exchange("*ST0", false);
}

bool CMireloRoboticTS::StopRepeatMeas()
{
  m_bUserCancelled.store(false);
  return Exchange("*ST0", false);
}

// --- Command set ---

bool CMireloRoboticTS::SetTrackingEDMLevel()
{
  if (!IsConnected())
    return false;
  // Each starting level has its tracking counterpart: 0 becomes 5, 1 becomes 2, 3 becomes 4. Any
  // other level, including those three results, needs no command and counts as success, so a
  // repeated call sends nothing. The new level is stored only after the instrument has accepted
  // it.
  const char* command = nullptr;
  int next = 0;
  switch (m_nEDMLevel.load()) {
  case 0:
    command = "Xe", next = 5;
    break;
  case 1:
    command = "Xd", next = 2;
    break;
  case 3:
    command = "Xb", next = 4;
    break;
  default:
    return true;
  }
  if (!Exchange(command, false))
    return false;
  m_nEDMLevel.store(next);
  return true;
}

bool CMireloRoboticTS::StartContinuousMeasurement()
{
  // A refused level change only beeps. Measurement still starts at the present level, and the
  // result is that of "*ST3" alone.
  if (!SetTrackingEDMLevel())
    _failurebeep();
  return Exchange("*ST3", true);
}

bool CMireloRoboticTS::SetAutoTrackingMode(char mode, int)
{
  ClearReply();
  if (mode == '0')
    return Exchange("*TBSP", false);
  if (mode != '1')
    return false;
  // An "OK" from this search must raise the search-finished event and not settle a quick lock, so
  // the general-search mark goes first. The search is marked active before sending because
  // IsSearchResponse ignores results until then; a refusal takes the mark back.
  m_bGeneralSearch.store(false);
  m_bSearchActive.store(true);
  if (Exchange("*TBON", false))
    return true;
  m_bSearchActive.store(false);
  return false;
}

bool CMireloRoboticTS::SetTrackingIndicator(bool on)
{
  if (!IsConnected())
    return false;
  if (!Exchange(on ? "*GLON" : "*GLOFF", false))
    return false;
  // Stored only once accepted, because connecting and failed observations send this remembered
  // value again.
  m_bTrackingIndicator.store(on);
  return true;
}

bool CMireloRoboticTS::GetSearchWindow()
{
  std::string reply;
  if (!Exchange("*PA", true, &reply))
    return false;
  const auto window = mirelo::ReadWindowReply(reply, m_nCommandAngleUnit.load());
  if (!window)
    return false;
  // Pattern 0 means no lock on measuring, 1 a spiral, and another value a lock without the spiral.
  // The reply gives half sizes, so left equals right and up equals down. A failed or unreadable
  // reply returns earlier and leaves the stored window as it was.
  m_bAutoLockMeasure.store(window->pattern != 0);
  m_bSearchSpiralGS.store(window->pattern == 1);
  m_bAutoPointingOn.store(window->autoPointing);
  m_dSearchLimitL.store(window->halfWidth);
  m_dSearchLimitR.store(window->halfWidth);
  m_dSearchLimitU.store(window->halfHeight);
  m_dSearchLimitD.store(window->halfHeight);
  m_bReplyExpected.store(false);
  return true;
}

bool CMireloRoboticTS::SetSearchWindow(double left, double right, double down, double up, bool spiral)
{
  // The limits are stored before the link is checked, so a call without a connection succeeds by
  // remembering them. Mind the argument order: down comes before up, here and in the command.
  m_dSearchLimitL.store(left);
  m_dSearchLimitR.store(right);
  m_dSearchLimitD.store(down);
  m_dSearchLimitU.store(up);
  m_bSearchSpiralGS.store(spiral);
  if (!IsConnected())
    return true;
  return Exchange(mirelo::SearchWindowCommand(left, right, down, up, spiral, m_bAutoPointingOn.load(),
                                              m_nCommandAngleUnit.load()),
                  false);
}

bool CMireloRoboticTS::SetSearchModeAutoPointing(bool on)
{
  if (!IsConnected()) {
    m_bAutoPointingOn.store(on);
    return true;
  }
  // Read before anything is stopped, since it decides on the restart at the end.
  const bool tracking = FastPositioningActive();
  if (m_bRunning.load()) {
    if (!StopRepeatMeas())
      return false;
    // Makes the read thread turn away late lines until BeginContinuous clears the flag. The
    // running flag stays set, so the restart below needs no new search.
    m_bStopping.store(true);
  } else if (on) {
    SetAutoTrackingMode('0', 0);
  }
  // Must precede SetSearchWindow, which builds its command from this flag.
  m_bAutoPointingOn.store(on);
  const bool ok = SetSearchWindow(m_dSearchLimitL.load(), m_dSearchLimitR.load(), m_dSearchLimitD.load(),
                                  m_dSearchLimitU.load(), m_bSearchSpiralGS.load());
  if (tracking)
    StartFastPositioning();
  return ok;
}

bool CMireloRoboticTS::SetTrackingSensitivity(int s)
{
  m_nTrackingSensitivity.store(s);
  // The value is only kept here and no command is sent, so the call reports success just without a
  // connection.
  return !IsConnected();
}

bool CMireloRoboticTS::SetTrackingSpeed(int s)
{
  if (s < 0)
    return false;
  // Speeds collapse to 0 or 1: a request for 5 is stored as 1. Negative values were refused above.
  m_nTrackingSpeed.store(s < 2 ? s : 1);
  return !IsConnected();
}

bool CMireloRoboticTS::GeneralSearch()
{
  StopFastPositioning();
  m_nQuickLock.store(TS_QUICKLOCK_RUNNING);
  // The instrument may report the result right behind its acknowledgement, before the exchange
  // returns: the search is marked active before it is sent, so that its result is taken as one
  // whenever it comes (ExtractSearchResponse), and an answer an earlier command left in the
  // reply buffer decides nothing.
  ClearReply();
  m_bGeneralSearch.store(true);
  m_bSearchActive.store(true);
  if (!Exchange("*SJ000000", false)) {
    m_bSearchActive.store(false);
    m_bGeneralSearch.store(false);
    m_nQuickLock.store(4);
    return false;
  }
  // True means only that the search was accepted. Its result reaches the quick-lock status later,
  // through EndGeneralSearch on the read thread.
  return true;
}

bool CMireloRoboticTS::Quicklock(int)
{
  StopFastPositioning();
  m_nQuickLock.store(TS_QUICKLOCK_RUNNING);
  std::string reply;
  if (!Exchange("*SJ101000", true, &reply)) {
    m_nQuickLock.store(4);
    return false;
  }
  // With a reply other than "OK" the status stays at running although the call returns false, so
  // GetQuicklockStatus can still settle it.
  if (Begins(reply, "OK"))
    m_nQuickLock.store(TS_QUICKLOCK_DONE);
  return m_nQuickLock.load() == TS_QUICKLOCK_DONE;
}

bool CMireloRoboticTS::ForceQuickLock()
{
  StopFastPositioning();
  m_nQuickLock.store(TS_QUICKLOCK_RUNNING);
  if (!Exchange("*SJ3 4,0,100,0,,,,", true)) {
    m_nQuickLock.store(4);
    return false;
  }
  return true;
}

TS_QuickLockReturn CMireloRoboticTS::GetQuicklockStatus()
{
  // Only a lock under way takes the instrument's answer: a finished or cancelled one keeps its
  // status, whatever an earlier answer left in the reply buffer.
  if (m_nQuickLock.load() != TS_QUICKLOCK_RUNNING)
    return static_cast<TS_QuickLockReturn>(m_nQuickLock.load());
  // "OK" completes the lock and a leading 'E' ends it without one; any other text, or none, leaves
  // it running for the next poll.
  const std::string reply = ReplyText();
  if (Begins(reply, "OK"))
    m_nQuickLock.store(TS_QUICKLOCK_DONE);
  else if (Begins(reply, "E"))
    m_nQuickLock.store(TS_QUICKLOCK_NONE);
  return static_cast<TS_QuickLockReturn>(m_nQuickLock.load());
}

bool CMireloRoboticTS::CancelQuicklock()
{
  if (m_nQuickLock.load() != TS_QUICKLOCK_RUNNING)
    return true;
  if (!IsUseRC())
    return false;
  if (!Exchange("*R", false))
    return false;
  // Set only after the instrument took the cancel. A result that arrives later cannot replace it,
  // because both places that take results change a running status only.
  m_nQuickLock.store(TS_QUICKLOCK_STOPPED);
  return true;
}

bool CMireloRoboticTS::StopSearch()
{
  // False here means there was nothing to stop; StopFastPositioning passes that on to its caller.
  if (!m_bSearchActive.load())
    return false;
  if (!Exchange("*Q", false))
    return false;
  m_bSearchActive.store(false);
  m_bGeneralSearch.store(false);
  return true;
}

bool CMireloRoboticTS::StartRotating(bool horizontal, bool positive, int)
{
  StopFastPositioning();
  // The vertical sign is reversed: positive horizontal gives "*JH+16V+00", while positive vertical
  // gives "*JH+00V-16". The speed argument has no effect.
  const std::string command = horizontal ? std::string("*JH") + (positive ? '+' : '-') + "16V+00"
                                         : std::string("*JH+00V") + (positive ? '-' : '+') + "16";
  return Exchange(command, false);
}

bool CMireloRoboticTS::StopRotating(bool)
{
  return Exchange("*JH+00V+00", false);
}

bool CMireloRoboticTS::RotateHead(double horizontal, double vertical, bool absolute, bool)
{
  if (!IsConnected())
    return false;
  if (!absolute) {
    // A relative turn is made absolute by adding the angles just read. If they cannot be read, the
    // head is not moved.
    TS_Measurement m;
    if (!ReadAngles(m))
      return false;
    horizontal += m.horizontalAngle;
    vertical += m.verticalAngle;
  }
  return Exchange("*DHA" + FormatAngle(horizontal, 0) + "VA" + FormatAngle(vertical, 0), true);
}

bool CMireloRoboticTS::TurnFace()
{
  TS_Measurement m;
  if (!ReadAngles(m))
    return false;
  // Half a turn horizontally, with the vertical angle negated: 1.0 and 1.5 radians become about
  // 4.14 and -1.5.
  return Exchange("*DHA" + FormatAngle(m.horizontalAngle + std::numbers::pi, 0) + "VA" +
                      FormatAngle(-m.verticalAngle, 0),
                  false);
}

CTurnArrowDlg* CMireloRoboticTS::GetTurnTotalStationDialog()
{
  // Each call replaces the previous dialog, so a pointer from an earlier call is dead afterwards.
  // The station keeps ownership and deletes the last one in its destructor.
  if (m_pTurnDlg && m_pTurnDlg->m_hWnd)
    m_pTurnDlg->DestroyWindow();
  delete m_pTurnDlg;
  m_pTurnDlg = new CTurnArrowDlg(this, nullptr);
  return m_pTurnDlg;
}

// --- Wrappers that keep a tracking run ---

SENSOR_SETPRISMCONSTANT_Error CMireloRoboticTS::SetPrismConstant(double constant, bool remember)
{
  // Written as a negated comparison so that NaN is refused too. 0.099 itself passes, in either
  // sign.
  if (!(std::fabs(constant) <= 0.099))
    return SENSOR_PRISM_CONSTANT_OUT_OF_RANGE;
  const bool tracking = IsConnected() && FastPositioningActive();
  if (tracking)
    StopFastPositioning();
  const SENSOR_SETPRISMCONSTANT_Error result = CMireloTS::SetPrismConstant(constant, remember);
  if (tracking)
    StartFastPositioning();
  return result;
}

bool CMireloRoboticTS::ChangeEDMMode(int mode)
{
  const bool tracking = IsConnected() && FastPositioningActive();
  // Only the output is paused here; the instrument's own tracking is left on. With the running
  // flag still set, StartFastPositioning resumes without a search.
  if (tracking && StopRepeatMeas())
    m_bStopping.store(true);
  const bool ok = CMireloTS::ChangeEDMMode(mode);
  if (tracking)
    StartFastPositioning();
  return ok;
}

bool CMireloRoboticTS::SetReflectorlessMode(bool on)
{
  if (FastPositioningActive())
    StopFastPositioning();
  if (CMireloTS::SetReflectorlessMode(on))
    return true;
  // A refusal may come from the instrument's own tracking, so that is stopped and the mode tried
  // once more. Unlike in the neighbouring wrappers, tracking is not started again.
  SetAutoTrackingMode('0', 0);
  return CMireloTS::SetReflectorlessMode(on);
}

bool CMireloRoboticTS::SetReflectorType(int type, double constant, bool remember)
{
  if (m_bAutoLockMeasure.load())
    SetAutoTrackingMode('0', 0);
  return CMireloTS::SetReflectorType(type, constant, remember);
}

bool CMireloRoboticTS::SetUnits(int distance, int angle, int zeroVertical)
{
  // Tried first without disturbing a run. Only a refusal during tracking leads to the stop, a
  // second try and the restart, and then the second result counts.
  if (CMireloTS::SetUnits(distance, angle, zeroVertical))
    return true;
  if (!FastPositioningActive())
    return false;
  StopFastPositioning();
  const bool ok = CMireloTS::SetUnits(distance, angle, zeroVertical);
  StartFastPositioning();
  return ok;
}

// --- Connection ---

bool CMireloRoboticTS::OpenSensorComms(bool flag)
{
  if (!CMireloTS::OpenSensorComms(flag))
    return false;
  if (static_cast<int>(_handheldVersion()) != 14)
    GetSearchWindow();
  // The search pattern has to suit the way of searching: without RC a locking, non-spiral window
  // is rewritten as a spiral, and with RC a spiral is rewritten without one. A window that already
  // fits is not sent again.
  const bool spiral = m_bSearchSpiralGS.load();
  if (!IsUseRC()) {
    if (!spiral && m_bAutoLockMeasure.load())
      SetSearchWindow(m_dSearchLimitL.load(), m_dSearchLimitR.load(), m_dSearchLimitD.load(),
                      m_dSearchLimitU.load(), true);
  } else if (spiral) {
    SetSearchWindow(m_dSearchLimitL.load(), m_dSearchLimitR.load(), m_dSearchLimitD.load(),
                    m_dSearchLimitU.load(), false);
  }
  const bool ok = SetTrackingIndicator(m_bTrackingIndicator.load());
  m_bRotating.store(false);
  // A cancel during the sequence fails the connection even if the last command succeeded.
  return ok && !Cancelled();
}

bool CMireloRoboticTS::CloseComms()
{
  // If the stop fails, for instance because the link is already gone, the tracking flags are reset
  // by hand so that they do not outlive the connection.
  if (FastPositioningActive() && !StopFastPositioning()) {
    m_bRunning.store(false);
    m_bSearchActive.store(false);
    m_bLocked.store(false);
    m_bIgnore.store(false);
  }
  const bool measuring = m_bMeasuring.load();
  WithButton([&](CTSElevationControlButton& b) {
    b.UpdateSupposedlyTracking(false);
    if (!measuring)
      b.UpdateTracking(false);
  });
  m_bFastPositioning.store(false);
  m_bPositionValid.store(false);
  return CMireloTS::CloseComms();
}

// --- Observations ---

bool CMireloRoboticTS::MakeObservation(SensorObservation& observation)
{
  if (!IsConnected())
    return false;
  VU21WaitCursor wait;
  const CStationClock& clock = StationClock();
  const DWORD asked = clock.TickCount();
  const bool tracking = FastPositioningActive();
  const bool quick = m_bQuickTopo.load();
  // Set before the stop so that StopFastPositioning keeps the running flag and the display, and
  // EventTimeout ignores the silence. It must stay set until StartFastPositioning has returned,
  // and every exit below has to clear it.
  m_bMeasuring.store(true);
  if (tracking && !quick)
    StopFastPositioning();
  const int level = m_nEDMLevel.load();
  geo_nee point{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (quick && tracking) {
    // The last tracked position, once one of a complete line newer than the request has been
    // published: the event thread publishes a line after the read thread has time-stamped it, so
    // the line's own time would let the position of the line before it through, and a line
    // without a distance (the lock kept) measured nothing, so it would hand the last position on.
    auto newer = [&] { return static_cast<int>(m_dwLastMeasuredTick.load() - asked) > 0; };
    // The signed difference holds across a wrap of the tick counter: asked at 0xFFFFFFF0 and
    // published at 0x10 gives 32, which is newer. An equal tick does not count.
    while (!newer() && clock.TickCount() - asked < m_waits.ObservationLimit)
      clock.Sleep(m_waits.ObservationPoll);
    // The wait may have ended at its limit, so the condition is tested again before the position
    // is used.
    if (!newer() || !GetTargetNEZ(&point)) {
      m_bMeasuring.store(false);
      return false;
    }
  } else if (!LockAndReadNEZ(point)) {
    // Without tracking, a measurement at the tracking level leaves the output on, so it is stopped
    // here, as on the success path.
    if (!tracking && level == TS_EDM_LEVEL_TRACKING)
      StopRepeatMeas();
    SetTrackingIndicator(m_bTrackingIndicator.load());
    MessageBoxText(tsstrings::kMeasurementFailed, MB_ICONEXCLAMATION);
    if (tracking && StartFastPositioning())
      m_bStopping.store(false);
    m_bMeasuring.store(false);
    return false;
  } else if (tracking && !quick) {
    if (StartFastPositioning())
      m_bStopping.store(false);
  } else if (!tracking && level == TS_EDM_LEVEL_TRACKING) {
    StopRepeatMeas();
  }
  observation.sensor = this;
  observation.point.SetGrid(point);
  // The moment of the request, not of the measurement.
  observation.time = asked;
  observation.kind = 1;
  observation.horizontalPrecision = GEO_UNSET;
  observation.verticalPrecision = GEO_UNSET;
  m_bMeasuring.store(false);
  return true;
}

CSensorAdjustDlg* CMireloRoboticTS::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  return MakeAdjustmentDlg(implement, parent, id, [this, implement](CSensorAdjustDlg* adjust) {
    return std::unique_ptr<CSensorStatusDlg>(std::make_unique<CRoboticTSStatusDlg>(this, implement, adjust, 0));
  });
}
