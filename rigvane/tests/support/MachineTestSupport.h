// What the machine tests share, kept for the machine families' tests: machine files built as
// fixtures, a test clock for the event thread, a machine class that records the hooks the event
// thread and the switch handling call, an implement and a controller that count what they are
// asked, a switch box whose switches a test sets, the GNSS simulator as a machine's primary
// sensor and windows that record the machine's messages.
#pragma once

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/Wnd.h"
#include "rigvane/machine/Machine.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rigvanetest {

using namespace std::chrono_literals;
using sensortest::kPatience;


// ---- Machine files ----

struct MachineFileSpec {
  XMLMachine header;
  std::vector<CString> controlInterfaces; // "ControlInterface" records, by type
  std::vector<CString> slopeSensors;      // "SlopeSensor" records, by name
  bool hasDualMode = false;               // a boolean "RAVaverazMode" element
  bool dualMode = false;
  bool hasDimensions = false;
  XMLVehicleDimensions dimensions;
};

inline std::unique_ptr<CXMLMachineFile> MakeMachineFile(const MachineFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  file->CreateHeader(spec.header);
  for (const CString& type : spec.controlInterfaces) {
    XMLControlInterface record;
    record.Type = type;
    file->CreateRecord(record);
  }
  for (const CString& name : spec.slopeSensors) {
    XMLSlopeSensor record;
    record.Name = name;
    record.Type = name;
    file->CreateRecord(record);
  }
  if (spec.hasDualMode)
    file->CreateboolElement(L"RAVaverazMode", spec.dualMode);
  if (spec.hasDimensions)
    file->CreateRecord(spec.dimensions);
  return file;
}

// A machine file with only a header named "Test".
inline std::unique_ptr<CXMLMachineFile> PlainMachineFile()
{
  MachineFileSpec spec;
  spec.header.Name = L"Test";
  return MakeMachineFile(spec);
}

// ---- Clock ----

// The tick count the machine reads; the test moves it.
class MachineClock : public CSensorClock {
public:
  DWORD TickCount() const override { return tick.load(); }
  void Advance(DWORD ms) { tick.fetch_add(ms); }
  std::atomic<DWORD> tick{100000};
};

// ---- Components that count ----

// The null implement, counting the control data sent and the 2D slopes it was given.
class CountingImplement : public CNoImplement {
public:
  explicit CountingImplement(CXMLMachineFile& file) : CNoImplement(file) {}
  bool SendControlData() override
  {
    sent.fetch_add(1);
    return true;
  }
  void Calc2DMainCrossSlope(double cross, double main) override
  {
    slopes2D.fetch_add(1);
    lastCross.store(cross);
    lastMain.store(main);
  }
  double GetFixedCrossSlope(bool) override { return fixedCrossSlope.load(); }
  void SetFixedCrossSlope(double slope) override { fixedCrossSlope.store(slope); }

  std::atomic<int> sent{0};
  std::atomic<int> slopes2D{0};
  std::atomic<double> lastCross{0.0};
  std::atomic<double> lastMain{0.0};
  std::atomic<double> fixedCrossSlope{0.0};
};

// A machine controller whose link state the test sets; it counts its openings.
class CountingController : public virtual CControlInterface {
public:
  bool OpenComms() override
  {
    opens.fetch_add(1);
    return openAnswer.load();
  }
  bool CloseComms() override
  {
    closes.fetch_add(1);
    return true;
  }
  bool CommsDisconnected() override { return disconnected.load(); }
  bool ShouldRetryCommsOpen() override { return retry.load(); }
  CString Identifier() const override { return L"CountingController"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  std::atomic<int> opens{0};
  std::atomic<int> closes{0};
  std::atomic<bool> openAnswer{true};
  std::atomic<bool> disconnected{false};
  std::atomic<bool> retry{true};
};

// A switch box whose switches the test sets; a query hands out the press count and clears it,
// as every controller does.
class TestSwitches : public CSwitchControlInterface {
public:
  enum Switch { AutoLeft, AutoRight, RaiseLeft, RaiseRight, LowerLeft, LowerRight, MomentaryLeft, MomentaryRight,
                SurveyLeft, SurveyRight, Reverse, Count };

  // present, mode (act at once) and on; `presses` since the last query.
  void Set(Switch which, bool present, bool mode, bool on, int presses = 0)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    SwitchData& d = m_data[which];
    d.State[0] = present;
    d.State[1] = mode;
    d.State[2] = on;
    d.Count = presses;
  }
  HANDLE ChangeEvent() const { return m_event.load(); }
  int Queries(Switch which) const { return m_queries[which].load(); }

  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"TestSwitches"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  SwitchData ReverseSwitch() override { return Take(Reverse); }
  SwitchData AutoLeftSwitch() override { return Take(AutoLeft); }
  SwitchData AutoRightSwitch() override { return Take(AutoRight); }
  SwitchData AutoSideShiftSwitch() override { return SwitchData{}; }
  SwitchData RaiseLeftSwitch() override { return Take(RaiseLeft); }
  SwitchData RaiseRightSwitch() override { return Take(RaiseRight); }
  SwitchData LowerLeftSwitch() override { return Take(LowerLeft); }
  SwitchData LowerRightSwitch() override { return Take(LowerRight); }
  SwitchData MomentaryLeftSwitch() override { return Take(MomentaryLeft); }
  SwitchData MomentaryRightSwitch() override { return Take(MomentaryRight); }
  SwitchData SurveyLeftSwitch() override { return Take(SurveyLeft); }
  SwitchData SurveyRightSwitch() override { return Take(SurveyRight); }
  bool SetSwitchConfiguration(SwitchConfiguration) override { return true; }
  ULONG GetSwitchConfiguration() override { return SWITCH_CONFIG_SIMPLE; }
  void SetSimpleSwitchTypeDual(bool) override {}
  void SetSwitchChangeEvent(HANDLE event) override { m_event.store(event); }
  bool SwitchDataIsValid() override { return true; }

private:
  SwitchData Take(Switch which)
  {
    m_queries[which].fetch_add(1);
    std::lock_guard<std::mutex> hold(m_lock);
    SwitchData d = m_data[which];
    m_data[which].Count = 0;
    return d;
  }
  std::mutex m_lock;
  SwitchData m_data[Count];
  std::atomic<int> m_queries[Count] = {};
  std::atomic<HANDLE> m_event{nullptr};
};

// ---- The machine ----

// A machine type that records the hooks the event thread and the switch handling call.
class RecordingMachine : public CMachine {
public:
  RecordingMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}
  // A prototype.
  RecordingMachine() = default;
  ~RecordingMachine() override
  {
    // The event thread calls into this class: it stops before any part of it goes.
    ShutDownEventThread(false);
    SetImplementForTest(nullptr);
  }

  CString Identifier() const override { return L"Recording Machine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override { pages.clear(); }
  bool StartSimulator() override { return false; }

  // Hooks.
  void EventOccurred(HANDLE event) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    occurred.push_back(event);
    if (onEvent)
      onEvent(event);
  }
  void EventFailedConditions() override { failedConditions.fetch_add(1); }
  void DoVeskLogging() override { veskLogging.fetch_add(1); }
  void HandleSwitches() override
  {
    CMachine::HandleSwitches();
    switchPasses.fetch_add(1);
  }
  bool CalcControlData() override
  {
    controlData.fetch_add(1);
    return true;
  }
  void CalcMainCrossSlope2D(CGeoPoint&) override { passes2D.fetch_add(1); }
  void CalcMainCrossSlope(CGeoPoint&) override { passes3D.fetch_add(1); }
  bool CanDoThicknessControl() override { return thicknessControl.load(); }
  bool SaveXML(bool) override
  {
    saves.fetch_add(1);
    return true;
  }
  bool SlopeOnLeft() override { return slopeLeft.load(); }
  bool SlopeOnRight() override { return slopeRight.load(); }
  bool ComboSwapSides() override { return swapSides.load(); }
  void SlopeSetpointBump(int n) override { Record(slopeBumps, n); }
  void LeftElevationSetpointBump(int n) override { Record(leftBumps, n); }
  void RightElevationSetpointBump(int n) override { Record(rightBumps, n); }
  void LeftElevationSurvey() override { leftSurveys.fetch_add(1); }
  void RightElevationSurvey() override { rightSurveys.fetch_add(1); }
  void SlopeSurvey() override { slopeSurveys.fetch_add(1); }
  void SetAuto(bool left, bool right) override
  {
    autoLeft.store(left);
    autoRight.store(right);
  }
  void OffsetChange(bool apply) override
  {
    offsetChanges.fetch_add(1);
    CMachine::OffsetChange(apply);
  }

  std::vector<int> Bumps(const std::vector<int>& of)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return of;
  }
  std::vector<HANDLE> Occurred()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return occurred;
  }

  // What a machine class does in its own constructor, opened for the tests.
  using CMachine::Change2DEventOccurred;
  using CMachine::CreatePosition;
  using CMachine::Hotswap2DSensors;
  using CMachine::OffsetChangePending;
  using CMachine::PositionChangeEventOccurred;
  using CMachine::Set2DMode;
  using CMachine::SetFastEventTimeout;
  using CMachine::SetSensorAdjustOpen;
  using CMachine::SetSimulatorActive;
  using CMachine::StopRequested;
  CCriticalSection& EventThreadLock() { return m_eventThreadLock; }
  PresetSetPoint& Preset(int index) { return m_presetSetPoints[index]; }
  void SetSwitches(CSwitchControlInterface* switches) { m_switchStates = switches; }
  void AddController(CControlInterface* controller) { m_controlInterfaces.push_back(controller); }
  void AddPositionSensor(CPositionSensor* sensor, bool primary)
  {
    m_positionSensors.push_back(sensor);
    if (primary)
      m_primarySensor = sensor;
  }
  // Null puts the machine's own null implement back.
  void SetImplementForTest(CImplement* implement) { m_implement = implement ? implement : m_noImplement; }
  CImplement* NullImplement() { return m_noImplement; }
  std::vector<C2DElevationSensor*>& ElevationSensors2D() { return m_2DElevationSensors; }
  const std::list<HWND>& AttachedWindows() const { return m_attachedWindows; }
  CNoPositionSensor* NullSensor() { return m_noPositionSensor; }
  CNoPropulsion* NullPropulsion() { return m_noPropulsion; }
  CAsciiIO* AsciiOutput() { return m_asciiIO; }
  bool HasEventsToWaitOn()
  {
    std::vector<HANDLE> events;
    GetEvents(events);
    return !events.empty();
  }

  std::atomic<int> failedConditions{0};
  std::atomic<int> veskLogging{0};
  std::atomic<int> switchPasses{0};
  std::atomic<int> controlData{0};
  std::atomic<int> passes2D{0};
  std::atomic<int> passes3D{0};
  std::atomic<int> saves{0};
  std::atomic<int> leftSurveys{0};
  std::atomic<int> rightSurveys{0};
  std::atomic<int> slopeSurveys{0};
  std::atomic<int> offsetChanges{0};
  std::atomic<bool> thicknessControl{false};
  std::atomic<bool> slopeLeft{false};
  std::atomic<bool> slopeRight{false};
  std::atomic<bool> swapSides{false};
  std::atomic<bool> autoLeft{false};
  std::atomic<bool> autoRight{false};
  std::vector<int> slopeBumps, leftBumps, rightBumps; // under m_lock
  std::function<void(HANDLE)> onEvent;

private:
  void Record(std::vector<int>& into, int n)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    into.push_back(n);
  }
  std::vector<HANDLE> occurred; // under m_lock
  std::mutex m_lock;
};

// ---- The GNSS simulator as a primary sensor ----

// The GNSS simulator of the receiver tests, away from (0, 0, 0): it has no thread of its own and
// delivers a position, signalling the machine's position event, each time the test moves it.
// Its positions are valid under a calibrated site localization (simtest::ScopedLocalization).
using MachineGPSSimulator = simtest::TestSimulator;

inline std::unique_ptr<MachineGPSSimulator> MakeSimulator(const CString& name, CXMLMachineFile& file,
                                                          HANDLE positionEvent, CGeoPoint start,
                                                          const CSensorClock* clock)
{
  GPSSimulatorSeams seams;
  seams.Clock = clock;
  return std::make_unique<MachineGPSSimulator>(name, file, positionEvent, start,
                                               std::vector<CPositionSensorSimulator*>{}, false,
                                               CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
}

// Delivers one position.
inline void MoveSimulator(MachineGPSSimulator& simulator, double north, double east, double elevation)
{
  CGeoPoint p(north, east, elevation);
  simulator.ChangeSimulatorPos(p);
}

// ---- Windows ----

// Headless windows of the test's thread that record the messages posted to them (the machine's
// 0x8029-0x802F among them), shared with the sensor tests.
using MachineWindows = sensortest::RecordingWindows;

// ---- Driving a machine's simulator on the event thread ----

// Opens the machine (its simulator's thread waits on `clock`), runs `ticks` ticks of the clock,
// each until the machine's position has caught up with the simulator's, waits for a guidance
// pass to reach `window`, then stops the event thread and the simulator: what the passes left is
// read without racing them. False when a wait ran out.
inline bool DriveSimulatorOnEventThread(CMachine& machine, CGPSSimulator& simulator, dovreltest::SteppedClock& clock,
                                        MachineWindows& windows, CWnd* window, int ticks)
{
  machine.Attach(window);
  machine.OpenComms();
  if (!clock.AwaitWaits(1))
    return false;
  // Each tick's position gets a pass of its own: the next tick waits until the machine's pass
  // has taken the position (on a loaded machine two positions could otherwise meet one pass, and
  // what a pass feeds back to the simulator would come fewer times than the ticks).
  const auto caughtUpWith = [&](CGeoPoint driven) {
    return testsupport::WaitFor(
        [&] {
          CGeoPoint p;
          double b = 0.0;
          machine.GetPositionAndBearing(p, b);
          // The whole point: a run along a grid line keeps one coordinate of every earlier
          // position, the start's among them.
          return p.Northing() == driven.Northing() && p.Easting() == driven.Easting() &&
                 p.Elevation() == driven.Elevation();
        },
        kPatience);
  };
  bool caughtUp = true;
  for (int tick = 0; tick < ticks && caughtUp; ++tick) {
    if (!clock.Cycle())
      return false;
    CGeoPoint driven;
    caughtUp = simulator.GetPosition(driven) && caughtUpWith(driven);
  }
  if (!windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 1; }))
    return false;
  machine.ShutDownEventThread(false);
  simulator.SetSimulatorVelocity(0.0);
  return caughtUp;
}

} // namespace rigvanetest
