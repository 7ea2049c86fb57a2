// The machine's communication, its event thread with the position and 2D passes, the switch
// handling and the messages to attached windows.
//
// The thread ends when it is asked to: ShutDownEventThread raises the stop request and signals
// the stop event, and the thread honours the request at its next wake-up (a pass in progress
// runs to its end first). The platform refuses to terminate a thread, so a thread slower than
// the warning time to stop is logged and then waited for.
#include "rigvane/machine/Machine.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/com/Com.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "project/SiteParameters.h"

#include <limits>
#include <Poco/Logger.h>

#include <algorithm>

namespace {

const wchar_t* const kQuolvern = L"Quolvern";

Poco::Logger& MachineLog() { return Poco::Logger::get("Rigvane.Machine"); }

// COM for the event thread, as every thread of the machine that may reach COM objects has it.
class ThreadApartment {
public:
  ThreadApartment() : m_ok(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ThreadApartment()
  {
    if (m_ok)
      ::CoUninitialize();
  }
  ThreadApartment(const ThreadApartment&) = delete;
  ThreadApartment& operator=(const ThreadApartment&) = delete;

private:
  bool m_ok;
};

// The site's control flag: guidance passes run in full only while it is set.
bool SiteControlOn()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->ControlFlag();
}

// The heading estimate's least movement: the position sensors' default (they keep their own to
// themselves).
constexpr double kMinimumMovement = 0.01;

} // namespace

DWORD CMachine::Now() const
{
  const CSensorClock* clock = m_clock.load();
  return (clock ? *clock : CSensorClock::System()).TickCount();
}

void CMachine::SetEventTiming(const MachineEventTiming& timing) { m_timing = timing; }

void CMachine::SetEventClock(const CSensorClock* clock) { m_clock.store(clock); }

void CMachine::Set2DMode(bool in2D, bool sensor3DActive)
{
  m_in2DMode.store(in2D);
  m_3DSensorActive.store(sensor3DActive);
}

// ---- Communication ----

bool CMachine::OpenComms()
{
  if (m_switchStates)
    m_switchStates->SetSwitchChangeEvent(m_switchEvent);
  // While this thread opens the controllers the event thread's passes must not reopen one that is
  // not connected yet (two threads would open the same controller): the passes' reconnect counts
  // are parked far below their limit until every controller has been opened.
  constexpr int kParked = std::numeric_limits<int>::min() / 2;
  m_positionPassCount.store(kParked);
  m_2DPassCount.store(kParked);
  if (!m_eventThread.load()) {
    m_stopRequested.store(false);
    CWinThread* thread =
        AfxBeginThread(&CMachine::EventThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr);
    if (thread) {
      thread->m_bAutoDelete = FALSE;
      m_eventThread.store(thread);
      thread->ResumeThread();
    }
  }
  // Every controller is opened, whatever an earlier one answered.
  bool result = true;
  for (CControlInterface* controller : m_controlInterfaces)
    result = controller->OpenComms() && result;
  m_positionPassCount.store(0);
  m_2DPassCount.store(0);
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->OpenComms(true);
  for (C2DElevationSensor* sensor : m_2DElevationSensors)
    sensor->SetElevationOffsetDirect(0.0);
  if (m_in2DMode.load()) {
    double locked = m_presetSetPoints[m_activePresetSetPoint].lockedCrossSlope;
    if (locked == GEO_UNSET)
      locked = 0.0;
    if (CSlopeSensor* cross = m_implement->CrossSlopeSensor())
      cross->SetLockedSlope(true, locked);
  }
  return result;
}

bool CMachine::CloseComms()
{
  bool result = true;
  for (CPositionSensor* sensor : m_positionSensors)
    result = sensor->CloseComms() && result;
  for (CControlInterface* controller : m_controlInterfaces)
    result = controller->CloseComms() && result;
  if (m_simulatorActive.load())
    StopSimulator();
  return result;
}

void CMachine::GetSensorConnectionDlgs(CString title, std::vector<CConnectingToSensorDlg*>& dialogs, CWnd* parent)
{
  dialogs.clear();
  if (m_in2DMode.load() && !m_3DSensorActive.load())
    return;
  for (CPositionSensor* sensor : m_positionSensors)
    if (CConnectingToSensorDlg* dialog = sensor->ConnectionDialog(title, parent))
      dialogs.push_back(dialog);
}

void CMachine::SensorConnectFinished()
{
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->ReleaseConnectionDlg();
}

// ---- Events and the thread ----

void CMachine::AddEvent(HANDLE event)
{
  {
    CSingleLock hold(&m_eventsLock, TRUE);
    m_events.push_back(event);
  }
  ::SetEvent(m_eventsChangedEvent);
}

void CMachine::GetEvents(std::vector<HANDLE>& out)
{
  CSingleLock hold(&m_eventsLock, TRUE);
  out = m_events;
}

bool CMachine::ShutDownEventThread(bool saveFirst)
{
  CWinThread* thread = m_eventThread.load();
  if (!thread)
    return false;
  if (saveFirst)
    SaveXML(false);
  m_stopRequested.store(true);
  ::SetEvent(m_stopEvent);
  // Waits for a pass in progress.
  {
    CSingleLock hold(&m_eventProcessingLock, TRUE);
  }
  if (::WaitForSingleObject(thread->m_hThread, m_timing.StopWarningTime) == WAIT_TIMEOUT) {
    MachineLog().warning("The event thread of machine \"%s\" did not stop within %u ms; waiting for it",
                         std::string(CStringA(m_name).GetString()), unsigned(m_timing.StopWarningTime));
    ::WaitForSingleObject(thread->m_hThread, INFINITE);
  }
  // A thread that woke for another event as the stop was asked ended on the request without its
  // wait taking the stop event: left set, it would end the next opening's thread at its first wait.
  ::ResetEvent(m_stopEvent);
  delete thread;
  m_eventThread.store(nullptr);
  return true;
}

UINT CMachine::EventThreadProc(void* machine)
{
  static_cast<CMachine*>(machine)->RunEventThread();
  return 0;
}

void CMachine::RunEventThread()
{
  ThreadApartment apartment;
  std::vector<HANDLE> handles;
  GetEvents(handles);
  if (handles.empty())
    return;
  CSingleLock life(&m_eventThreadLock, TRUE);
  DWORD timeout = m_timing.IdleTimeout;
  bool running = true;
  while (running) {
    const DWORD count = static_cast<DWORD>(handles.size());
    const DWORD result = ::WaitForMultipleObjects(count, handles.data(), FALSE, timeout);
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    if (m_stopRequested.load())
      break;
    if (result < WAIT_OBJECT_0 + count) {
      const DWORD index = result - WAIT_OBJECT_0;
      const HANDLE handle = handles[index];
      switch (index) {
      case 0:
        running = false;
        break;
      case 1:
        GetEvents(handles);
        if (handles.size() > 1)
          ::ResetEvent(handles[1]);
        break;
      case 2:
        PositionChangeEventOccurred();
        HandleSwitches();
        break;
      case 3:
        Change2DEventOccurred();
        HandleSwitches();
        break;
      case 4:
        HandleSwitches();
        break;
      default:
        EventOccurred(handle);
        break;
      }
      // The wait consumed the signal (the events reset themselves); one set during the pass,
      // say the next position, wakes the next wait.
    } else if (result == WAIT_TIMEOUT) {
      EventTimeout();
      timeout = m_simulatorActive.load()    ? m_timing.SimulatorTimeout
                : m_fastEventTimeout.load() ? m_timing.FastTimeout
                                            : m_timing.IdleTimeout;
    } else {
      // An abandoned or failed wait ends the thread quietly.
      running = false;
    }
  }
}

void CMachine::EventTimeout()
{
  if (!m_in2DMode.load() || m_3DSensorActive.load())
    PositionChangeEventOccurred();
  else
    Change2DEventOccurred();
  HandleSwitches();
}

void CMachine::EventOccurred(HANDLE) {}
void CMachine::EventFailedConditions() {}
void CMachine::OnPositionSensorChange() {}

void CMachine::ReconnectCheck(std::atomic<int>& counter, bool askRetry)
{
  if (counter.fetch_add(1) + 1 < m_timing.ReconnectPassCount)
    return;
  counter.store(0);
  for (CControlInterface* controller : m_controlInterfaces)
    if (controller->CommsDisconnected() && (!askRetry || controller->ShouldRetryCommsOpen()))
      controller->OpenComms();
}

// ---- The passes ----

void CMachine::PositionChangeEventOccurred()
{
  const DWORD now = Now();
  m_lastPositionEventTick.store(now);
  if (m_in2DMode.load() && !m_3DSensorActive.load()) {
    if (now - m_last2DEventTick.load() >= m_timing.Min2DPassInterval)
      Change2DEventOccurred();
    return;
  }
  CSingleLock hold(&m_machineLock, TRUE);
  m_implement->UpdateMainSlopeValid();
  if (m_controlLoopInhibited.load() || !SiteControlOn()) {
    DoVeskLogging();
    CalcHeading(kMinimumMovement);
    TurnOffLightBars();
    DoMachineTextUpdate(true);
    EventFailedConditions();
    NotifyAll(MM_GUIDANCE_UPDATED, 0, 0);
    return;
  }
  ReconnectCheck(m_positionPassCount, true);

  CGeoPoint point(0.0, 0.0, 0.0);
  CString message;
  const bool valid = m_primarySensor->GetPosition(point) && m_primarySensor->PositionDataValid(message, true);
  if (valid) {
    CSingleLock position(&m_positionLock, TRUE);
    m_lastPosition = point;
  }
  Send3DStatusToSlopeButton();
  CalcHeading(kMinimumMovement);
  CalcMainCrossSlope(point);
  OnPositionSensorChange();
  DoVeskLogging();

  bool within = false;
  if (valid) {
    StepAutoTopoSurvey();
    within = CalcControlData();
  }
  m_bodyMainSlopeSensor->SetWithinDesignArea(within);
  m_bodyCrossSlopeSensor->SetWithinDesignArea(within);
  m_primarySensor->SetWithinDesignArea(within);
  UpdateCutFill();

  const CString implementMount = IdentifierFromSensorMountPoint(SensorMountPoint(m_implement->MountedOn()));
  for (CPositionSensor* sensor : m_positionSensors) {
    const CGeo7PTrans& frame = sensor->MountedOn() != implementMount ? m_bodyTrans : AttitudeReferenceFrame();
    sensor->SetMachineAttitude(frame.RotZ(), frame.RotX(), frame.RotY());
  }
  CalcSteering(point);

  if (CanDoThicknessControl()) {
    CalcMainCrossSlope2D(point);
    Send3DStatusTo2DElevationButtons();
    if (valid && m_controlSystemName != kQuolvern) {
      m_implement->SendControlData();
      m_propulsion->SendControlData();
    }
  }
  UpdateLightBars(within);
  TriggerDesignTransitionCalculation();
  TriggerAvoidanceCalculation();
  DoMachineLogging();
  DoAsciiDataOutput();
  DoMachineTextUpdate(false);
  NotifyAll(MM_GUIDANCE_UPDATED, 0, 0);
}

void CMachine::Change2DEventOccurred()
{
  const DWORD now = Now();
  if (now - m_last2DEventTick.load() < m_timing.Min2DPassInterval)
    return;
  m_last2DEventTick.store(now);
  const bool in2D = m_in2DMode.load();
  if (!in2D && now - m_lastPositionEventTick.load() < m_timing.PositionQuietTime)
    return;

  if (in2D && !m_3DSensorActive.load()) {
    ReconnectCheck(m_2DPassCount, false);
    CSingleLock hold(&m_machineLock, TRUE);
    if (m_controlLoopInhibited.load() || !SiteControlOn()) {
      CalcHeading(0.01);
      DoVeskLogging();
      TurnOffLightBars();
      DoMachineTextUpdate(true);
      NotifyAll(MM_GUIDANCE_UPDATED, 0, 0);
      return;
    }
    CGeoPoint point(0.0, 0.0, 0.0);
    CString message;
    bool valid = false;
    if (m_displaySurfaceIn2D.load()) {
      m_primarySensor->GetPosition(point);
      if (m_primarySensor->PositionDataValid(message, true)) {
        valid = true;
        CSingleLock position(&m_positionLock, TRUE);
        m_lastPosition = point;
      }
    }
    Send3DStatusTo2DElevationButtons();
    CalcHeading(0.01);
    CalcMainCrossSlope2D(point);
    OnPositionSensorChange();
    DoVeskLogging();
    CalcSteering(point);
    UpdateLightBars(false);
    DoMachineTextUpdate(false);
    // With thickness control the 2D pass surveys too (the sonic edges give its topo points).
    if (valid && CanDoThicknessControl())
      StepAutoTopoSurvey();
    BodySlopesToImplement();
    m_implement->SendControlData();
    m_propulsion->SendControlData();
    NotifyAll(MM_GUIDANCE_UPDATED, 0, 0);
    return;
  }

  // 3D mode, or a 3D sensor active in 2D.
  if (now - m_lastPositionEventTick.load() >= m_timing.PositionQuietTime) {
    PositionChangeEventOccurred();
    if (m_controlSystemName == kQuolvern)
      return;
  }
  BodySlopesToImplement();
  if (in2D || m_controlSystemName == kQuolvern) {
    m_implement->SendControlData();
    m_propulsion->SendControlData();
  }
}

// The body slope sensors' slopes (0 when they give none), cross then main, to the implement.
void CMachine::BodySlopesToImplement()
{
  double cross = 0.0, main = 0.0;
  if (!m_bodyCrossSlopeSensor->GetSlope(cross))
    cross = 0.0;
  if (!m_bodyMainSlopeSensor->GetSlope(main))
    main = 0.0;
  m_implement->Calc2DMainCrossSlope(cross, main);
}

// ---- Switches ----

void CMachine::HandleSwitches()
{
  CSwitchControlInterface* switches = m_switchStates;
  if (!switches)
    return;
  CSingleLock hold(&m_switchLock, TRUE);
  SwitchState& state = m_switchState;
  const DWORD now = Now();
  if (state.handledOnce && now - state.lastHandled < m_timing.SwitchInterval)
    return;
  state.lastHandled = now;
  state.handledOnce = true;

  SetAuto(switches->AutoLeftSwitch().On(), switches->AutoRightSwitch().On());

  const SwitchData raiseLeft = switches->RaiseLeftSwitch();
  const SwitchData lowerLeft = switches->LowerLeftSwitch();
  const SwitchData momentaryLeft = switches->MomentaryLeftSwitch();
  const SwitchData surveyLeft = switches->SurveyLeftSwitch();
  const SwitchData raiseRight = switches->RaiseRightSwitch();
  const SwitchData lowerRight = switches->LowerRightSwitch();
  const SwitchData momentaryRight = switches->MomentaryRightSwitch();
  const SwitchData surveyRight = switches->SurveyRightSwitch();

  const bool adjustOpen = m_sensorAdjustOpen.load();
  auto acts = [](const SwitchData& s) { return s.Available() && s.Count != 0; };
  if (!adjustOpen) {
    if (acts(raiseLeft)) {
      if (SlopeOnLeft())
        SlopeSetpointBump(raiseLeft.Count);
      else
        LeftElevationSetpointBump(raiseLeft.Count);
    }
    if (acts(lowerLeft)) {
      if (SlopeOnLeft())
        SlopeSetpointBump(-lowerLeft.Count);
      else
        LeftElevationSetpointBump(-lowerLeft.Count);
    }
    if (acts(raiseRight)) {
      if (SlopeOnRight())
        SlopeSetpointBump(SlopeOnLeft() ? -raiseRight.Count : raiseRight.Count);
      else
        RightElevationSetpointBump(raiseRight.Count);
    }
    if (acts(lowerRight)) {
      if (SlopeOnRight())
        SlopeSetpointBump(SlopeOnLeft() ? lowerRight.Count : -lowerRight.Count);
      else
        RightElevationSetpointBump(-lowerRight.Count);
    }
  }

  // Surveys: the survey switch in mode, or raise and lower held together for longer than the
  // hold time; once per press or hold.
  const SwitchData* survey[2] = {&surveyLeft, &surveyRight};
  const SwitchData* raise[2] = {&raiseLeft, &raiseRight};
  const SwitchData* lower[2] = {&lowerLeft, &lowerRight};
  for (int side = 0; side < 2; ++side) {
    SideHold& hold2 = state.survey[side];
    const bool slope = side == 0 ? SlopeOnLeft() : SlopeOnRight();
    const SwitchData& s = *survey[side];
    if (s.Available() && s.State[1] && s.On()) {
      if (!hold2.done) {
        SurveySide(side, slope);
        hold2.done = true;
      }
    } else if (raise[side]->Available() && lower[side]->Available() && raise[side]->On() && lower[side]->On()) {
      if (!hold2.timing) {
        hold2.timing = true;
        hold2.start = now;
      } else if (!hold2.done && now - hold2.start > m_timing.SwitchHoldTime) {
        SurveySide(side, slope);
        hold2.done = true;
      }
    } else {
      hold2.timing = false;
      hold2.done = false;
    }
  }

  // Momentary left: swaps the sides' fixed cross slope when the combination asks for it.
  SideHold& left = state.momentaryLeft;
  if (!momentaryLeft.Available() || !momentaryLeft.On()) {
    left.timing = false;
    left.done = false;
  } else if (momentaryLeft.State[1]) {
    if (!left.done) {
      MomentaryLeftAction();
      left.done = true;
    }
  } else if (!left.timing) {
    left.timing = true;
    left.start = now;
  } else if (!left.done && now - left.start > m_timing.SwitchHoldTime && !adjustOpen) {
    MomentaryLeftAction();
    left.done = true;
  }

  // Momentary right: the set-point offset change.
  if (!momentaryRight.Available() || !momentaryRight.On()) {
    if (m_offsetChangePending.load())
      NotifyAll(MM_OFFSET_CHANGE, 0, 0);
    m_offsetChangePending.store(false);
    state.momentaryRightArmed = true;
  } else if (momentaryRight.State[1]) {
    if (state.momentaryRightArmed) {
      OffsetChange(true);
      state.momentaryRightArmed = false;
    }
  } else if (state.momentaryRightArmed) {
    if (!m_offsetChangePending.load()) {
      m_offsetChangePending.store(true);
      state.momentaryRightStart = now;
      NotifyAll(MM_OFFSET_CHANGE, 0, 0);
    } else if (now - state.momentaryRightStart > m_timing.SwitchHoldTime && !adjustOpen) {
      OffsetChange(true);
      state.momentaryRightArmed = false;
    }
  }
  state.momentaryRightOn = momentaryRight.Available() && momentaryRight.On();
}

void CMachine::SurveySide(int side, bool slope)
{
  if (slope)
    SlopeSurvey();
  else if (side == 0)
    LeftElevationSurvey();
  else
    RightElevationSurvey();
}

void CMachine::MomentaryLeftAction()
{
  if (!ComboSwapSides())
    return;
  m_implement->SetFixedCrossSlope(-m_implement->GetFixedCrossSlope(false));
  _successbeep();
}

// ---- 2D sensors ----

void CMachine::Hotswap2DSensors(C2DElevationControlInterface* controller)
{
  bool changed = false;
  for (C2DElevationSensor*& entry : m_2DElevationSensors) {
    if (entry->ControlInterface() != controller)
      continue;
    C2DElevationSensor* now = controller->GetElevationSensor(entry->MountPoint());
    if (now == entry)
      continue;
    entry->RemoveChangeEvent();
    controller->ReleaseElevationSensor(entry);
    entry = now;
    if (now)
      now->SetChangeEvent(m_2DChangeEvent);
    changed = true;
  }
  if (changed)
    NotifyAll(MM_SENSORS_CHANGED, 0, 0);
}

// ---- Windows ----

void CMachine::Attach(CWnd* window)
{
  const HWND handle = SafeHwnd(window);
  std::lock_guard<std::mutex> hold(m_windowsLock);
  if (std::find(m_attachedWindows.begin(), m_attachedWindows.end(), handle) == m_attachedWindows.end())
    m_attachedWindows.push_back(handle);
}

void CMachine::Detach(CWnd* window)
{
  const HWND handle = SafeHwnd(window);
  std::lock_guard<std::mutex> hold(m_windowsLock);
  auto it = std::find(m_attachedWindows.begin(), m_attachedWindows.end(), handle);
  if (it != m_attachedWindows.end())
    m_attachedWindows.erase(it);
}

void CMachine::NotifyAll(UINT message, WPARAM wParam, LPARAM lParam)
{
  std::list<HWND> windows;
  {
    std::lock_guard<std::mutex> hold(m_windowsLock);
    windows = m_attachedWindows;
  }
  for (HWND window : windows)
    ::PostMessageW(window, message, wParam, lParam); // a failed post is ignored
}
