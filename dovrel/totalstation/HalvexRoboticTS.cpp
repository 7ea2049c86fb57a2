// The robotic station's settings, connection, rotation, single measurement and observation.
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/RoboticTSStatusDlg.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TurnArrowDlg.h"
#include "pemrin/ProgressCtrl.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/gui/WinUser.h"
#include "pemrin/XMLMachineFile.h"
#include "zentha/Geodesy.h"
#include "zentha/PlatformInfo.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

std::string Stars(size_t n)
{
  return std::string(n, '*');
}

bool IsMeasurementReply(const std::string& r)
{
  return !r.empty() && (r[0] == '?' || r[0] == '(');
}

} // namespace

CHalvexRoboticTS::CHalvexRoboticTS(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CHalvexTS(name, file, wakeEvent)
{
  // The base read the record while this class was not yet made: the hand-over corrections it
  // keeps are taken from the record here.
  XMLTotalStation record;
  record.Name = name;
  if (file.ExtractRecord(record)) {
    m_dCorrectionN = record.TransitionNorthingCorrection;
    m_dCorrectionE = record.TransitionEastingCorrection;
    m_dCorrectionZ = record.TransitionElevationCorrection;
  }
  SetSearchWaitTime(m_nSearchWaitTime.load());
  SetSearchWindow(m_dSearchLimitL, m_dSearchLimitR, m_dSearchLimitD, m_dSearchLimitU, true);
  SetTrackingSensitivity(m_nTrackingSensitivity.load());
  SetTrackingSpeed(m_nTrackingSpeed.load());
  AddEvent(ModelEvent1());
}

CHalvexRoboticTS::~CHalvexRoboticTS()
{
  // A connect sequence that has not yet opened the link runs this class's overrides too.
  if (m_pReadThread || m_pEventThread || GetCommsState() != COMMS_DISCONNECTED || Connecting())
    CHalvexRoboticTS::CloseComms();
  // A thread that did not end within the join wait still calls this station's overrides: it is
  // waited for before the base classes' destruction begins.
  ReapStuckThreads(INFINITE);
  if (m_pTurnDlg && m_pTurnDlg->m_hWnd)
    m_pTurnDlg->DestroyWindow();
  delete m_pTurnDlg;
  m_pTurnDlg = nullptr;
}

CHalvexRoboticTS& CHalvexRoboticTS::operator=(const CHalvexRoboticTS& other)
{
  if (this == &other)
    return *this;
  CHalvexTS::operator=(other);
  m_dwTrackingStart.store(other.m_dwTrackingStart.load());
  m_dwLastLockTime.store(other.m_dwLastLockTime.load());
  m_nCounter1.store(other.m_nCounter1.load());
  m_nCounter2.store(other.m_nCounter2.load());
  m_bSearchFlag.store(other.m_bSearchFlag.load());
  m_bSearchingAfterLoss.store(other.m_bSearchingAfterLoss.load());
  m_bTrackingActive.store(other.m_bTrackingActive.load());
  m_bConnectionComplete.store(other.m_bConnectionComplete.load());
  m_bTargetLocked.store(other.m_bTargetLocked.load());
  m_bLostWhileSearching.store(other.m_bLostWhileSearching.load());
  m_bQuickTopo.store(other.m_bQuickTopo.load());
  m_bStopping.store(other.m_bStopping.load());
  m_bSearchRequested.store(other.m_bSearchRequested.load());
  m_bHeadRotating.store(other.m_bHeadRotating.load());
  m_dSearchCentreH = other.m_dSearchCentreH;
  m_dSearchCentreV = other.m_dSearchCentreV;
  m_bFlag = other.m_bFlag;
  std::scoped_lock hold(m_transitionLock, other.m_transitionLock);
  m_lastOffset = other.m_lastOffset;
  m_dCurrentElevationOffset = other.m_dCurrentElevationOffset;
  m_dTransitionDistance = other.m_dTransitionDistance;
  m_dCorrectionN = other.m_dCorrectionN;
  m_dCorrectionE = other.m_dCorrectionE;
  m_dCorrectionZ = other.m_dCorrectionZ;
  m_ptTransitionStart = other.m_ptTransitionStart;
  m_bTransitioning = other.m_bTransitioning;
  m_dCurrentTransitionDistance = other.m_dCurrentTransitionDistance;
  m_nHorizontalSmoothing = other.m_nHorizontalSmoothing;
  m_nVerticalSmoothing = other.m_nVerticalSmoothing;
  return *this;
}

// --- Settings ---

bool CHalvexRoboticTS::Settings(const std::string& command, bool pause)
{
  const bool ok = Request(command, false);
  if (pause)
    StationClock().Sleep(m_waits.SettingsPause);
  return ok;
}

bool CHalvexRoboticTS::SetSearchWaitTime(int seconds)
{
  m_nSearchWaitTime.store(seconds);
  if (!Connected())
    return true;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04i", std::min(std::max(seconds, 0), 9999));
  return Settings("ZSE" + Stars(7) + digits + Stars(20), true);
}

bool CHalvexRoboticTS::SetTrackingSensitivity(int n)
{
  m_nTrackingSensitivity.store(n);
  if (!Connected())
    return true;
  return Settings("ZSE" + Stars(29) + std::to_string(std::min(std::max(n, 0), 9)) + "*", true);
}

bool CHalvexRoboticTS::SetTrackingSpeed(int n)
{
  if (n < 0)
    return false;
  n = std::min(n, 1);
  m_nTrackingSpeed.store(n);
  if (!Connected())
    return true;
  return Settings("ZSE" + Stars(6) + std::to_string(CanOnlyTrackFast() ? n : 0) + Stars(24), true);
}

bool CHalvexRoboticTS::SetEDMLevel(TS_EDMLevel level)
{
  if (level < 1 || level > 4 || !Connected())
    return false;
  const bool ok = Settings("ZSE*" + std::to_string(static_cast<int>(level)) + Stars(29), true);
  if (ok)
    m_nEDMLevel.store(level);
  return ok;
}

bool CHalvexRoboticTS::SetEDMLevel(int n)
{
  m_nEDMLevel.store(n + 1);
  return true;
}

bool CHalvexRoboticTS::SetZeroVertical(TS_ZeroVertical z)
{
  m_nZeroVertical.store(z);
  if (!Connected())
    return true;
  return Settings("ZSE****0" + Stars(26), false);
}

bool CHalvexRoboticTS::SetTilt(TS_TiltMode mode)
{
  char c = 0;
  if (mode == TS_TILT_OFF)
    c = '0';
  else if (mode == TS_TILT_SINGLE)
    c = '1';
  else if (mode == TS_TILT_DUAL)
    c = '2';
  else
    return false;
  return Settings("ZSE***" + std::string(1, c) + Stars(27), false);
}

bool CHalvexRoboticTS::SetUnits(TS_DistUnits distance, TS_AngleUnits angle, TS_ZeroVertical zero)
{
  m_nDistanceUnitSetting = distance;
  m_nCommandAngleUnit.store(angle);
  m_nZeroVertical.store(zero);
  if (!Connected())
    return true;
  SetZeroVertical(zero);
  const char unit = angle == 1 ? 'g' : (static_cast<int>(angle) == 2 ? 'm' : 'd');
  return Settings("ZSE" + Stars(30) + std::string(1, unit), false);
}

bool CHalvexRoboticTS::SetSearchPattern(TS_SearchMode mode)
{
  if (!Connected())
    return true;
  if (mode != TS_SEARCH_SPIRAL && mode != TS_SEARCH_OTHER)
    return false;
  return Settings("ZSE" + Stars(12) + (mode == TS_SEARCH_SPIRAL ? "0" : "1") + Stars(18), true);
}

bool CHalvexRoboticTS::SetSearchRange(TS_SearchMode mode, double vertical, double horizontal)
{
  const bool ok = Settings(tsformat::SearchRangeCommand(mode, vertical, horizontal), true);
  m_nCommandAngleUnit.store(0);
  return ok;
}

bool CHalvexRoboticTS::SetSearchWindow(double left, double right, double down, double up, bool spiral)
{
  m_dSearchLimitL = left;
  m_dSearchLimitR = right;
  m_dSearchLimitD = down;
  m_dSearchLimitU = up;
  m_bSearchSpiralGS.store(spiral);
  if (!Connected())
    return true;
  const TS_SearchMode mode = spiral ? TS_SEARCH_SPIRAL : TS_SEARCH_OTHER;
  const bool pattern = SetSearchPattern(mode);
  const bool range = SetSearchRange(mode, down, right);
  return pattern && range;
}

bool CHalvexRoboticTS::SetAutoTrackStatus(bool firstSwitch, int edmLevel, bool signSwitch, TS_TiltMode tilt,
                                          int zeroVertical, int speed, int waitSeconds, bool secondSwitch,
                                          bool spiral, double left, double right, double down, double up,
                                          int sensitivity, int angleUnit)
{
  m_dSearchLimitL = left;
  m_dSearchLimitR = right;
  m_dSearchLimitD = down;
  m_dSearchLimitU = up;
  m_nSearchWaitTime.store(waitSeconds);
  m_nTrackingSpeed.store(std::min(speed, 1));
  m_nTrackingSensitivity.store(sensitivity);
  m_bSearchSpiralGS.store(spiral);
  m_nCommandAngleUnit.store(angleUnit);
  m_nZeroVertical.store(zeroVertical);
  m_nEDMLevel.store(edmLevel);
  const std::string command =
      tsformat::FullSettingsCommand(firstSwitch, edmLevel, signSwitch, tilt, zeroVertical, speed, waitSeconds,
                                    secondSwitch, spiral, right, down, sensitivity, tsformat::AngleCharacter(angleUnit));
  StationClock().Sleep(m_waits.FullSettingsPause);
  const bool ok = Request(command, false);
  if (ok)
    ProgressConnection(5);
  return ok;
}

bool CHalvexRoboticTS::SetTrackingIndicator(bool on)
{
  if (!Connected())
    return true;
  const bool ok = Request(on ? "ZA1" : "ZA0", false);
  if (ok)
    m_bTrackingIndicator.store(on);
  return ok;
}

// --- Automatic tracking ---

const char* CHalvexRoboticTS::AutoTrackCommand(TS_AutoTrackMode mode)
{
  switch (mode) {
  case TS_AUTOTRACK_OFF:
    return "T30";
  case TS_AUTOTRACK_SEARCH:
    return "T34";
  case TS_AUTOTRACK_SEARCHING:
    return "T31";
  case TS_AUTOTRACK_LOST:
    return "T32";
  default:
    return nullptr;
  }
}

bool CHalvexRoboticTS::SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs)
{
  const char* command = AutoTrackCommand(mode);
  if (!command)
    return false;
  if (mode == TS_AUTOTRACK_SEARCH)
    m_bSearchRequested.store(true);
  const bool ok = Request(command, false);
  if (ok && mode == TS_AUTOTRACK_OFF)
    m_bSearchRequested.store(false);
  if (!ok && mode == TS_AUTOTRACK_SEARCH)
    m_bSearchRequested.store(false);
  if (waitMs <= 0 || !ok)
    return ok;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  const TS_AutoTrackMode wanted = mode == TS_AUTOTRACK_SEARCH ? TS_AUTOTRACK_SEARCHING : mode;
  while (Connected() && clock.TickCount() - start < static_cast<DWORD>(waitMs)) {
    const TS_AutoTrackMode now = AutoTrackingMode();
    if (now == mode || now == wanted)
      break;
    clock.Sleep(m_waits.AutoTrackPoll);
  }
  return Connected();
}

TS_AutoTrackMode CHalvexRoboticTS::AutoTrackingMode()
{
  if (m_bTrackingActive.load()) {
    if (m_bTargetLocked.load())
      return TS_AUTOTRACK_SEARCH;
    const DWORD since = StationClock().TickCount() - GetLastMeasurementTime();
    return since < static_cast<DWORD>(GetSearchWaitTime()) * 1000u ? TS_AUTOTRACK_LOST : TS_AUTOTRACK_SEARCHING;
  }
  return Request("C50", true) ? TS_AUTOTRACK_OFF : TS_AUTOTRACK_NONE;
}

bool CHalvexRoboticTS::StartContinuousMeasurement()
{
  SetMeasurementOuputMode(true);
  if (!Request("Z36", false) || !Request("C", false))
    return false;
  StationClock().Sleep(m_waits.ContinuousSettle);
  return true;
}

bool CHalvexRoboticTS::ChangeToSingleMeasurement()
{
  if (!Request("Z34", false))
    return false;
  if (m_dwSlowAnswer.load())
    StationClock().Sleep(m_waits.SlowAnswerSettle);
  return true;
}

// --- Connection ---

bool CHalvexRoboticTS::OpenSensorComms(bool)
{
  ClearCancelUnlessConnecting();
  ProgressConnection(0);
  m_bConnectionComplete.store(false);
  if (!OpenTotalStationComms())
    return false;
  RestartEventThread();
  const CString port = PortString();
  if (port != L"Serial External") {
    const std::string delimiter = Delimiter();
    SetDelimiter(delimiter.substr(0, 1));
  }
  auto fail = [&] {
    ::MessageBeep(MB_ICONHAND);
    WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(false); });
    SetProgressString(tsstrings::kNoResponse);
    return false;
  };
  if (!PingConnection()) {
    if (!SendCommandStringWithChecksum("N") || !PingConnection())
      return fail();
  }
  if (port != L"Serial Remote") {
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
    if (!SetAutoTrackStatus(true, 1, true, TS_TILT_DUAL, 0, m_nTrackingSpeed.load(), m_nSearchWaitTime.load(), true,
                            m_bSearchSpiralGS.load(), m_dSearchLimitL, m_dSearchLimitR, m_dSearchLimitD,
                            m_dSearchLimitU, m_nTrackingSensitivity.load(), 0))
      return fail();
  }
  if (SetPrismConstant(m_prism.Constant(), true) == SENSOR_PRISM_CONSTANT_FAILED)
    return fail();
  if (GetStationCoords()) {
    geo_nee station;
    GetStation(station);
    SetCurrentGrid(station);
  }
  m_bConnectionComplete.store(true);
  StationClock().Sleep(m_waits.ConnectDelay);
  m_bHeadRotating.store(false);
  if (port == L"Serial Remote") {
    SetTrackingIndicator(m_bTrackingIndicator.load());
    SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0);
  }
  if (m_nReflectorType == TS_INT_UNSET)
    GetReflectorType();
  else
    SetReflectorType(m_nReflectorType, m_prism.Constant(), true);
  if (CanReflectorless())
    SetReflectorlessMode(ReflectorlessMode());
  CompleteConnection();
  NotifyAll(PSM_CONNECTED, 0, 0);
  SetCommsState(COMMS_CONNECTED);
  return !Cancelled();
}

unsigned long CHalvexRoboticTS::GetSendCommandTimeout()
{
  unsigned long t = CHalvexTS::GetSendCommandTimeout();
  const std::string command = CommandText();
  const CommsType type = GetCommsType();
  const bool measure = !command.empty() && command[0] == 'C';
  if (m_pComms && type == SerialCable)
    t = measure ? 8000 : 6000;
  if (command.rfind("TTA", 0) == 0 || command.rfind("TTR", 0) == 0)
    t = std::max<unsigned long>(t, 10000);
  if (command == "C50")
    t = std::min<unsigned long>(t, 3000);
  if (m_pComms && type == BluetoothLink && measure && ReflectorlessMode())
    t = 8000;
  return t;
}

// --- Rotation ---

bool CHalvexRoboticTS::RotateHead(double horizontal, double vertical, bool absolute, bool)
{
  auto wrap = [absolute](double a) {
    if (absolute) {
      if (a > 2.0 * kPi)
        a -= 2.0 * kPi;
      if (a < 0.0)
        a = std::fabs(a);
    } else {
      if (a > kPi)
        a -= 2.0 * kPi;
      if (a < -kPi)
        a += 2.0 * kPi;
    }
    return a;
  };
  horizontal = wrap(horizontal);
  vertical = wrap(vertical);
  char v[32] = {}, h[32] = {};
  FormatAngle(vertical, v, 0, true);
  FormatAngle(horizontal, h, 0, true);
  char command[96];
  std::snprintf(command, sizeof command, "%s%s%s%c", absolute ? "TTA" : "TTR", v, h, AngleCharacter());
  VU21WaitCursor wait;
  const bool ok = Request(command, false);
  m_bHeadRotating.store(ok);
  return ok;
}

bool CHalvexRoboticTS::StartRotating(bool horizontal, bool direction, int)
{
  if (m_bTrackingActive.load())
    StopFastPositioning();
  const double turn = 179.0 * kDegree;
  if (horizontal)
    return RotateHead(direction ? turn : -turn, 0.0, false, false);
  return RotateHead(0.0, direction ? -turn : turn, false, false);
}

bool CHalvexRoboticTS::StopRotation()
{
  return Request("TMP", false);
}

bool CHalvexRoboticTS::TurnFace()
{
  geo_hvd hvd;
  if (!ReadHV(hvd))
    return false;
  return Request(Face() == 1 ? "TOV1" : "TOV0", false);
}

bool CHalvexRoboticTS::GetRotationStatus()
{
  Request("TMS", true);
  return false;
}

bool CHalvexRoboticTS::PrepareToUpdateStakoutTarget()
{
  if ((m_bTrackingActive.load() && m_bTargetLocked.load()) || !m_bHeadRotating.load())
    return true;
  return StopRotation();
}

bool CHalvexRoboticTS::SetHorizontalCircle(double angle)
{
  if (!CHalvexTS::SetHorizontalCircle(geo_normalised_bearing(angle)))
    return false;
  if (m_dSearchCentreH != GEO_UNSET && m_dSearchCentreV != GEO_UNSET)
    SetSearchWindow(m_dSearchLimitL, m_dSearchLimitR, m_dSearchLimitD, m_dSearchLimitU, true);
  return true;
}

CTurnArrowDlg* CHalvexRoboticTS::GetTurnTotalStationDialog()
{
  if (m_pTurnDlg && m_pTurnDlg->m_hWnd)
    m_pTurnDlg->DestroyWindow();
  delete m_pTurnDlg;
  m_pTurnDlg = new CTurnArrowDlg(this, nullptr);
  return m_pTurnDlg;
}

// --- Measurement and observation ---

void CHalvexRoboticTS::ApplyBattery(char battery, bool unsetIsHigh)
{
  const int now = battery >= '1' && battery <= '3' ? battery - '0' : 0;
  const int old = m_nBatteryStatus.exchange(now);
  bool notify = false;
  if (old == TS_INT_UNSET)
    notify = unsetIsHigh ? now < 3 : now == 3;
  else
    notify = (old < 3) != (now < 3);
  if (notify)
    NotifyAll(PSM_BATTERY_STATE, 0, 0);
}

bool CHalvexRoboticTS::TakeRoboticReply(const std::string& reply, TS_Measurement& m, bool unsetIsHigh)
{
  const auto parsed = tsformat::ParseRoboticMeasurement(reply);
  if (!parsed)
    return false;
  TakeMeasurement(*parsed, m);
  ApplyBattery(parsed->battery, unsetIsHigh);
  return true;
}

bool CHalvexRoboticTS::WaitForLock(TS_Measurement& m)
{
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  auto expired = [&] { return clock.TickCount() - start >= m_waits.LockWaitLimit; };
  const bool reflectorless = ReflectorlessMode();
  TS_Measurement a;
  bool read = ReadAngles(a);
  DWORD pause = m_waits.LockRetryFirst;
  while ((!read || (a.status == '3' && !reflectorless)) && !expired()) {
    clock.Sleep(pause);
    pause = m_waits.LockRetryNext;
    read = ReadAngles(a);
  }
  while (a.status != '1' && !reflectorless) {
    if (!read || !(a.flags & TS_STATUS_VALID) || a.status == '0' || expired())
      return false;
    if (!m_bTrackingActive.load() && (a.status == '2' || a.status == '3')) {
      SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
      Request("Z10", false);
      return false;
    }
    clock.Sleep(m_waits.LockSearchPause);
    read = ReadAngles(a);
    clock.Sleep(m_waits.LockReadPause);
  }
  if (!Request("Z34", false))
    return false;
  if (m_dwSlowAnswer.load())
    clock.Sleep(m_waits.SlowAnswerSettle);
  std::string reply;
  if (!Request("C", true, &reply))
    return false;
  clock.Sleep(m_waits.AckPause);
  if (!IsMeasurementReply(reply))
    return true;
  return TakeRoboticReply(reply, m, true);
}

bool CHalvexRoboticTS::TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel)
{
  m.flags = 0;
  const bool autoLock = AutoLockOnMeasure();
  if (!m_bTrackingActive.load()) {
    if (autoLock && !ReflectorlessMode()) {
      if (!LockOntoPrism() || !SetTrackAndReadMeasurementMode())
        return false;
    }
    ChangeToSingleMeasurement();
  } else if (m_bStopping.load()) {
    ChangeToSingleMeasurement();
  }
  ClearReply();
  std::string reply;
  if (!Request("C", true, &reply)) {
    StationClock().Sleep(m_waits.SlowAnswerSettle);
    if (!Request("C", true, &reply)) {
      if (!m_bTrackingActive.load() && autoLock)
        SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
      return false;
    }
    m_dwSlowAnswer.store(1);
  }
  if (IsMeasurementReply(reply) && !TakeRoboticReply(reply, m, false))
    return false;
  if (!m.HasDistance() && autoLock) {
    if (!WaitForLock(m)) {
      // The lock was switched on for this measurement: it goes off with the failure.
      if (!m_bTrackingActive.load())
        SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
      return false;
    }
  }
  if (!m_bTrackingActive.load())
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
  ReduceAndFeed(m, 0.01);
  PublishExtrapolated(200);
  return m.HasDistance();
}

bool CHalvexRoboticTS::MakeObservation(SensorObservation& observation)
{
  if (!Connected())
    return false;
  VU21WaitCursor wait;
  const bool fast = FastPositioningActive();
  const bool quick = IsQuickTopo();
  m_bMeasuring.store(true);
  if (!quick && fast)
    StopFastPositioning();
  const TS_EDMLevel saved = GetEDMLevel();
  const CStationClock& clock = StationClock();
  const DWORD noted = clock.TickCount();
  geo_nee point{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (quick && fast) {
    // The tracked position, once one of a message with a distance newer than the request has been
    // published: a message is time-stamped before the event thread publishes it, and one without
    // a distance (a search the lock rides out) measured nothing and leaves the last position.
    auto newer = [&] { return static_cast<int>(m_dwLastMeasuredTick.load() - noted) > 0; };
    while (!newer() && clock.TickCount() - noted < m_waits.ObservationLimit)
      clock.Sleep(m_waits.ObservationPoll);
    if (!newer() || !GetTargetNEZ(&point)) {
      m_bMeasuring.store(false);
      return false;
    }
  } else {
    SetEDMLevel(3);
    if (!LockAndReadNEZ(point)) {
      MessageBoxText(tsstrings::kMeasurementFailed, MB_ICONEXCLAMATION);
      SetEDMLevel(saved);
      if (fast)
        StartFastPositioning();
      m_bMeasuring.store(false);
      return false;
    }
    SetEDMLevel(saved);
    point.elev += ElevationBias();
  }
  if (fast && !quick)
    StartFastPositioning();
  m_bMeasuring.store(false);
  observation.sensor = this;
  observation.time = noted;
  observation.kind = 1;
  observation.point.SetGrid(point);
  observation.horizontalPrecision = GEO_UNSET;
  observation.verticalPrecision = GEO_UNSET;
  return true;
}

// --- Answers of the robotic class ---

bool CHalvexRoboticTS::PositionDataValid(CString& message, bool flag)
{
  if (!m_bPositionValid.load())
    return false;
  if (!m_bTrackingActive.load())
    return !flag;
  if (m_bTargetLocked.load())
    return true;
  TS_Measurement m;
  GetTrackHVD(m);
  if (m.status == '2')
    message.LoadString(tsstrings::kSearchingForPrism);
  return false;
}

bool CHalvexRoboticTS::IsManual()
{
  return !(Connected() && m_bTrackingActive.load());
}

bool CHalvexRoboticTS::IsRadioConnection()
{
  if (!_handheldCanHaveInBuildRS1Radio())
    return false;
  if (PortString().Left(6) != L"Serial")
    return false;
  return GetComPortNumber() == (_handheldVersion() == 6 ? 2 : 3);
}

UINT CHalvexRoboticTS::GetSurveyMenuFlags()
{
  const UINT flags = CHalvexTS::GetSurveyMenuFlags();
  return PortString() == L"Serial Remote" ? (flags & ~0x80u) : (flags | 0x80u);
}

UINT CHalvexRoboticTS::GetSetupMenuFlags()
{
  return CHalvexTS::GetSetupMenuFlags() | 0x800000u;
}

void CHalvexRoboticTS::UpdateSiteClientActive(bool active)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateSiteClientActive(active); });
}

void CHalvexRoboticTS::UpdateSiteClientConnected(bool connected)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateSiteClientConnected(connected); });
}

void CHalvexRoboticTS::UpdateSiteClientMail(bool mail)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateSiteClientMail(mail); });
}

CSensorAdjustDlg* CHalvexRoboticTS::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  return MakeAdjustmentDlg(implement, parent, id, [this, implement](CSensorAdjustDlg* adjust) {
    return std::unique_ptr<CSensorStatusDlg>(std::make_unique<CRoboticTSStatusDlg>(this, implement, adjust, 0));
  });
}
