// What the position-sensor tests share: a clock the test sets, a sensor with a small connect
// handshake of its own over any transport, windows on the test's thread that record the messages
// posted to them, and recording controllers for the control interfaces.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "platform/base/Thread.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/Wnd.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sensortest {

using namespace std::chrono_literals;

inline constexpr auto kPatience = 10s;

// Tick count, local time, UTC date and time and java time as the test sets them; waits are recorded and
// answered at once (time out, unless the stop event is already signalled). The record keeps the latest
// kWaitRecord waits, so a thread that waits in a loop for a whole test cannot grow it without
// bound; onWait is told the number of waits so far.
class TestClock : public CSensorClock {
public:
  static constexpr std::size_t kWaitRecord = 4096;

  DWORD TickCount() const override { return tick.load(); }
  SYSTEMTIME LocalTime() const override { return local; }
  SYSTEMTIME UtcTime() const override
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_utc;
  }
  ULONGLONG JavaTime() const override { return java.load(); }
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    std::size_t count = 0;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (waits.size() >= 2 * kWaitRecord)
        waits.erase(waits.begin(), waits.end() - static_cast<std::ptrdiff_t>(kWaitRecord));
      waits.push_back(ms);
      count = ++m_count;
    }
    if (onWait)
      onWait(count);
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  std::vector<DWORD> Waits() const
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return waits;
  }
  void Advance(DWORD ms) { tick.fetch_add(ms); }
  // The UTC date (and time of day) the clock reads from now on; a thread may read it meanwhile.
  void SetUtc(WORD year, WORD month, WORD day, WORD hour = 12, WORD minute = 0, WORD second = 0)
  {
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    std::lock_guard<std::mutex> lock(m_lock);
    m_utc = t;
  }

  std::atomic<DWORD> tick{100000};
  std::atomic<ULONGLONG> java{1700000000000ULL};
  SYSTEMTIME local{};
  std::function<void(size_t)> onWait;

private:
  mutable std::mutex m_lock;
  mutable std::vector<DWORD> waits;
  mutable std::size_t m_count = 0;
  SYSTEMTIME m_utc{2024, 3, 2, 5, 12, 0, 0, 0};
};

// A position sensor with the neutral answers every kind must give, and a connect sequence of its
// own: after the base opens the transport it sends "HELLO\r\n" and waits for "OK", reading in
// short slices and checking after each whether the attempt was cancelled or is being closed.
class TestSensor : public CPositionSensor {
public:
  explicit TestSensor(HANDLE changeEvent = nullptr) : CPositionSensor(L"Test", changeEvent) {}
  ~TestSensor() override
  {
    if (CPositionSensor::GetCommsState() != COMMS_DISCONNECTED)
      CloseComms();
  }

  CConnectingToSensorDlg* ConnectionDialog(CString, CWnd*) override { return nullptr; }
  void ReleaseConnectionDlg() override {}
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&, bool&) override {}
  UINT StringID() const override { return 0; }
  double MaxAllowableStaticHorzPrecisions() override { return 0.02; }
  double MaxAllowableStaticVertPrecisions() override { return 0.03; }
  double MaxAllowableMovingHorzPrecisions() override { return 0.05; }
  double MaxAllowableMovingVertPrecisions() override { return 0.05; }
  double MaxAllowableControlHorzPrecisions() override { return 0.01; }
  double MaxAllowableControlVertPrecisions() override { return 0.01; }
  bool IsLocalizationRequiredAndNotAvailable() override { return false; }
  double PosHorzRMS() override { return 0.01; }
  double PosVertRMS() override { return 0.02; }
  void LogSensorData() override {}
  bool CanReflectorless() override { return reflectorless; }

  // Sets the state as a derived driver does.
  void SetState(CommsState state) { SetCommsState(state); }
  void FeedPath(CGeoPoint& p) { UpdatePath(p, 0.0); }
  void SetConnecting(bool on) { m_bConnecting.store(on); }

  bool reflectorless = false;
  bool failThreadCreation = false;
  std::atomic<int> threadsStarted{0};
  std::atomic<int> sequencesRun{0};
  std::atomic<bool> openedTransport{false};
  std::atomic<bool> handshakeDone{false};
  std::atomic<std::thread::id> connectThread{};
  // Reached by the sequence once it is waiting for the device's answer.
  std::atomic<bool> waitingForAnswer{false};
  // Holds the sequence before it opens the transport, so a test can cancel in between.
  std::atomic<bool> holdBeforeOpen{false};
  std::atomic<bool> heldBeforeOpen{false};

protected:
  CWinThread* BeginConnectThread() override
  {
    if (failThreadCreation)
      return nullptr;
    threadsStarted.fetch_add(1);
    return CPositionSensor::BeginConnectThread();
  }

  bool OpenSensorComms(bool flag) override
  {
    sequencesRun.fetch_add(1);
    connectThread.store(std::this_thread::get_id());
    // A new attempt forgets the cancel of an earlier one, as the drivers' sequences do; without
    // this one cancel made every later attempt stop at once. A cancel of this attempt can come
    // only once it shows as connecting, below.
    m_bUserCancelled.store(false);
    SetCommsState(COMMS_CONNECTING);
    while (holdBeforeOpen.load() && !ConnectAborted()) {
      heldBeforeOpen.store(true);
      std::this_thread::yield();
    }
    if (!CPositionSensor::OpenSensorComms(flag)) {
      SetCommsState(COMMS_DISCONNECTED);
      return false;
    }
    openedTransport.store(true);
    const std::string hello = "HELLO\r\n";
    std::string heard;
    // The greeting goes again after 40 silent reads, as a device may miss the first.
    for (int silent = 0; !ConnectAborted(); ++silent) {
      if (silent % 40 == 0) {
        DWORD written = 0;
        Comms()->WriteBytes(reinterpret_cast<const unsigned char*>(hello.data()),
                            static_cast<DWORD>(hello.size()), &written);
      }
      waitingForAnswer.store(true);
      unsigned char buffer[64];
      DWORD read = 0;
      if (!Comms()->ReadBytes(buffer, sizeof buffer, &read, 5))
        break;
      if (read > 0)
        silent = 0;
      heard.append(reinterpret_cast<char*>(buffer), read);
      if (heard.find("OK") != std::string::npos) {
        handshakeDone.store(true);
        SetCommsState(COMMS_CONNECTED);
        NotifyAll(PSM_COMMS_STATE_CHANGED, 0, 0);
        return true;
      }
    }
    SetCommsState(COMMS_DISCONNECTED);
    return false;
  }
};

// Windows of the test's thread whose procedure records each message with the thread it ran on.
class RecordingWindows {
public:
  struct Seen {
    HWND window;
    UINT message;
    std::thread::id thread;
  };

  RecordingWindows()
  {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &RecordingWindows::Proc;
      wc.lpszClassName = L"VelmoraSensorTestWindow";
      return ::RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    Current() = this;
  }
  ~RecordingWindows()
  {
    for (HWND w : m_windows)
      ::DestroyWindow(w);
    Current() = nullptr;
  }

  CWnd* Make()
  {
    HWND w = ::CreateWindowExW(0, L"VelmoraSensorTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    m_windows.push_back(w);
    return CWnd::FromHandle(w);
  }

  // Dispatches what is queued for this thread's windows.
  void Pump()
  {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&msg);
  }
  bool PumpUntil(const std::function<bool()>& condition)
  {
    return testsupport::WaitFor(
        [&] {
          Pump();
          return condition();
        },
        kPatience, 1ms);
  }

  size_t Count(CWnd* window, UINT message)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    size_t n = 0;
    for (const Seen& s : m_seen)
      n += s.window == window->GetSafeHwnd() && s.message == message;
    return n;
  }
  std::vector<Seen> SeenOf(UINT message)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<Seen> out;
    for (const Seen& s : m_seen)
      if (s.message == message)
        out.push_back(s);
    return out;
  }

private:
  static RecordingWindows*& Current()
  {
    static RecordingWindows* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
  {
    if (message >= 0x8000 && message < 0x8800 && Current()) {
      std::lock_guard<std::mutex> lock(Current()->m_lock);
      Current()->m_seen.push_back({hwnd, message, std::this_thread::get_id()});
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  std::vector<HWND> m_windows;
  std::mutex m_lock;
  std::vector<Seen> m_seen;
};

// A valve controller that keeps every value it is given, per operation name, and answers with
// what it keeps. Its layout flags and its refusal are set by the test.
class RecordingValveController : public CValveControlInterface {
public:
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Recording"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  bool SeparateOffsetRaiseAndLower() override { return true; }
  bool SetElevationValveOffset(ValveLocation l, WORD v) override { return Set(Key("ElevationOffset", l), v); }
  WORD ElevationValveOffset(ValveLocation l) override { return Get(Key("ElevationOffset", l)); }
  bool SetRaiseElevationValveOffset(ValveLocation l, WORD v) override { return Set(Key("RaiseOffset", l), v); }
  WORD RaiseElevationValveOffset(ValveLocation l) override { return Get(Key("RaiseOffset", l)); }
  bool SetLowerElevationValveOffset(ValveLocation l, WORD v) override { return Set(Key("LowerOffset", l), v); }
  WORD LowerElevationValveOffset(ValveLocation l) override { return Get(Key("LowerOffset", l)); }
  bool SetSideShiftValveOffset(ValveLocation l, WORD v) override { return Set(Key("SideShiftOffset", l), v); }
  WORD SideShiftValveOffset(ValveLocation l) override { return Get(Key("SideShiftOffset", l)); }
  bool SetSlopeValveGain(WORD v) override { return Set("Slope", v); }
  WORD SlopeValveGain() override { return Get("Slope"); }
  bool SeparateGainRaiseAndLower() override { return true; }
  bool SetElevationValveGain(WORD v) override { return Set("Elevation", v); }
  WORD ElevationValveGain() override { return Get("Elevation"); }
  bool SetRaiseElevationValveGain(WORD v) override { return Set("Raise", v); }
  WORD RaiseElevationValveGain() override { return Get("Raise"); }
  bool SetLowerElevationValveGain(WORD v) override { return Set("Lower", v); }
  WORD LowerElevationValveGain() override { return Get("Lower"); }
  bool LeftRightElevation() override { return leftRightElevation; }
  bool SetRightRaiseElevationValveGain(WORD v) override { return Set("RightRaise", v); }
  WORD RightRaiseElevationValveGain() override { return Get("RightRaise"); }
  bool SetRightLowerElevationValveGain(WORD v) override { return Set("RightLower", v); }
  WORD RightLowerElevationValveGain() override { return Get("RightLower"); }
  bool FourValve() override { return fourValve; }
  bool SetLeftFrontElevationValveGain(WORD v) override { return Set("LeftFront", v); }
  WORD LeftFrontElevationValveGain() override { return Get("LeftFront"); }
  bool SetRightFrontElevationValveGain(WORD v) override { return Set("RightFront", v); }
  WORD RightFrontElevationValveGain() override { return Get("RightFront"); }
  bool SetLeftRearElevationValveGain(WORD v) override { return Set("LeftRear", v); }
  WORD LeftRearElevationValveGain() override { return Get("LeftRear"); }
  bool SetRightRearElevationValveGain(WORD v) override { return Set("RightRear", v); }
  WORD RightRearElevationValveGain() override { return Get("RightRear"); }
  bool SetSideShiftValveGain(ValveLocation l, WORD v) override { return Set(Key("SideShift", l), v); }
  WORD SideShiftValveGain(ValveLocation l) override { return Get(Key("SideShift", l)); }
  bool SetElevationDeadband(WORD v) override { return Set("Deadband", v); }
  WORD ElevationDeadband() override { return Get("Deadband"); }
  bool SetSideShiftDeadband(WORD v) override { return Set("SideShiftDeadband", v); }
  WORD SideShiftDeadband() override { return Get("SideShiftDeadband"); }
  bool SetValveSettings(ValveLocation, const ValveSettings&) override { return accept; }
  bool GetValveSettings(ValveLocation, ValveSettings&, bool) override { return accept; }
  void EnableValveControlMode(bool, bool) override {}
  void StartCalibration() override {}
  void StartCalibrationRaise(ValveLocation) override {}
  void StartCalibrationLower(ValveLocation) override {}
  void StopCalibration() override {}
  void DisableValveControl() override {}
  bool SetJoystickElevNull(WORD v) override { return Set("JoystickElev", v); }
  WORD JoystickElevNull() override { return Get("JoystickElev"); }
  bool SetJoystickTiltNull(WORD v) override { return Set("JoystickTilt", v); }
  WORD JoystickTiltNull() override { return Get("JoystickTilt"); }
  bool RaiseLowerIsFrontRear() override { return frontRear; }
  bool RaiseLowerIsLeftRight() override { return leftRight; }

  // The one operation that received a value since the last Clear, or empty.
  std::string Written() const { return values.size() == 1 ? values.begin()->first : std::string(); }
  void Clear() { values.clear(); }

  static std::string Key(const char* name, ValveLocation l)
  {
    return std::string(name) + (l == VALVE_RIGHT ? "Right" : "Left");
  }

  bool fourValve = false;
  bool frontRear = false;
  bool leftRight = false;
  bool leftRightElevation = false;
  bool accept = true;
  std::map<std::string, WORD> values;

private:
  bool Set(const std::string& key, WORD v)
  {
    values[key] = v;
    return accept;
  }
  WORD Get(const std::string& key)
  {
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
  }
};

} // namespace sensortest
