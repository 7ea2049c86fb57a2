/*
 * Runs a position sensor's connection on a thread of its own and holds the latest position, motion
 * path and attitude for readers on other threads. OpenComms starts the connect thread, which
 * closes and reopens the transport; closing raises a flag, closes the transport, reaps the thread
 * and then reports disconnected. m_csOpen guards the thread object, m_csData the position, path
 * and comms state, and two further locks the attitude and the attached windows. NewPosition stores
 * a fix and signals the change event, while the path behind velocity and extrapolation is fed
 * separately through UpdatePath.
 */
#include "dovrel/sensor/PositionSensor.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/sensor/SensorClock.h"
#include "morvath/Geo7PTrans.h"
#include "morvath/StdTransform.h"
#include "platform/base/Thread.h"
#include "platform/base/WinError.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "zentha/Geodesy.h"
#include "zentha/Paths.h"
#include "zentha/PlatformInfo.h"

#include <numbers>

std::atomic<CLogFile*> CPositionSensor::m_PosSensorLogFile{nullptr};
std::atomic<bool> CPositionSensor::m_sbEnableFileLogging{false};
std::atomic<bool> CPositionSensor::m_playbackmode{false};
std::atomic<DWORD> CPositionSensor::m_dwStartTickCount{0};

namespace {

HWND HandleOf(CWnd* window)
{
  return window ? window->GetSafeHwnd() : nullptr;
}

// The operating-system code from which connect threads run above normal priority.
constexpr int kOsVista = 9;

} // namespace

CPositionSensor::CPositionSensor() : m_clock(&CSensorClock::System())
{
  Setup();
}

CPositionSensor::CPositionSensor(const CString& name, CXMLMachineFile&, void* changeEvent)
    : m_hChangeEvent(changeEvent), m_strName(name), m_clock(&CSensorClock::System())
{
  Setup();
}

CPositionSensor::CPositionSensor(const CString& name, void* changeEvent)
    : m_hChangeEvent(changeEvent), m_strName(name), m_clock(&CSensorClock::System())
{
  Setup();
}

void CPositionSensor::Setup()
{
  // An unset position is what ChangeSimulatorPos looks for before it places a simulated start
  // point.
  m_ptCurrent.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  ::InitializeCriticalSection(&m_csData);
  m_itElevation.SetReassessmentInterval(3000);
  m_strMountedOn = L"Body";
  m_nMountPosition = 5;
  m_dPositionPrecision = 0.01;
  m_dAttitudeHeading = m_dAttitudePitch = m_dAttitudeRoll = GEO_UNSET;
  for (auto& window : m_hAttachedWindows)
    window.store(nullptr);
}

CPositionSensor::~CPositionSensor()
{
  // The calls are qualified because a derived part is already gone here, so its overrides can no
  // longer run. A derived class that needs its own close must do it in its own destructor.
  if (CPositionSensor::GetCommsState() != COMMS_DISCONNECTED)
    CPositionSensor::CloseComms();
  // A connect thread still running would use this object after it is gone: stop and reap it.
  CloseTransportAndThread();
  if (m_pComms) {
    if (m_pComms->CommsIsOpen())
      m_pComms->CommsClose();
    // The sensor owns the transport given to SetComms and ends its life here, after the connect
    // thread that uses it has been reaped.
    delete m_pComms;
    m_pComms = nullptr;
  }
  ::DeleteCriticalSection(&m_csData);
}

void CPositionSensor::SetClock(const CSensorClock* clock)
{
  // Null goes back to the system clock. The path gets the same clock, so position times and motion
  // estimates share one time base.
  m_clock = clock ? clock : &CSensorClock::System();
  m_path.SetClock(m_clock);
}

// --- Communications ---

void CPositionSensor::OpenComms(bool flag)
{
  CSingleLock lock(&m_csOpen, TRUE);
  // Counted before the tests below, so a request that is turned down because the sensor is
  // connected, connecting or virtual still shows as asked for.
  m_nOpensAsked.fetch_add(1);
  m_bOpenedSinceClose.store(true);
  if (GetCommsState() != COMMS_DISCONNECTED || m_bConnecting.load() || IsVirtual())
    return;
  m_bConnecting.store(true);
  m_bOpenFlag = flag;
  // The object of an earlier attempt that ended on its own is reaped here.
  if (m_pConnectThread) {
    // ConnectProc clears m_bConnecting just before it returns, so the thread may still be
    // finishing here; its object may be deleted only after it has ended.
    WaitForConnectThread();
    delete m_pConnectThread;
    m_pConnectThread = nullptr;
  }
  m_pConnectThread = BeginConnectThread();
  if (!m_pConnectThread) {
    // No thread will clear the flag: without this the sensor could never be opened again.
    m_bConnecting.store(false);
    return;
  }
  // The thread was created suspended so that this is set before it can run. With auto-delete left
  // on, a quick connect attempt would free the object and leave m_pConnectThread dangling.
  m_pConnectThread->m_bAutoDelete = FALSE;
  m_pConnectThread->ResumeThread();
}

CWinThread* CPositionSensor::BeginConnectThread()
{
  const int priority = _operatingsystem() >= kOsVista ? THREAD_PRIORITY_ABOVE_NORMAL : THREAD_PRIORITY_NORMAL;
  return AfxBeginThread(&CPositionSensor::ConnectProc, this, priority, 0, CREATE_SUSPENDED);
}

namespace {

// The sensor whose connect sequence runs on this thread: a close it makes must not wait for it.
thread_local const CPositionSensor* tl_connecting = nullptr;

} // namespace

UINT CPositionSensor::ConnectProc(void* param)
{
  auto* sensor = static_cast<CPositionSensor*>(param);
  // The scope object resets the thread-local mark on leaving, including when the open sequence
  // leaves by an exception. OnConnectThread depends on the mark.
  struct ConnectingScope {
    explicit ConnectingScope(const CPositionSensor* s) { tl_connecting = s; }
    ~ConnectingScope() { tl_connecting = nullptr; }
  } scope(sensor);
  sensor->OpenSensorComms(sensor->m_bOpenFlag);
  // Cleared whether the open succeeded or not, since the result is dropped here; until then
  // OpenComms refuses a new attempt.
  sensor->m_bConnecting.store(false);
  return 0;
}

bool CPositionSensor::OpenSensorComms(bool)
{
  if (!m_pComms)
    return false;
  // Starts from a closed transport. The abort test is repeated after the close and after the login
  // setup, as either may take long enough for a close request to arrive; an override should keep
  // such tests between its slow steps.
  m_pComms->CommsClose();
  if (ConnectAborted())
    return false;
  SetupCommsLogin(m_pComms->GetParameters().ConnectionType);
  if (ConnectAborted())
    return false;
  return m_pComms->CommsOpen();
}

void CPositionSensor::SetupCommsLogin(CString) {}

bool CPositionSensor::OnConnectThread() const
{
  return tl_connecting == this;
}

bool CPositionSensor::WaitForConnectThread()
{
  // A thread never waits for itself: it would wait for ever.
  if (m_pConnectThread && !OnConnectThread()) {
    DWORD code = 0;
    // The wait has no time limit, so a connect sequence that never returns blocks the caller for
    // good. The result is true even when there was nothing to wait for.
    if (::GetExitCodeThread(m_pConnectThread->m_hThread, &code) && code == STILL_ACTIVE)
      ::WaitForSingleObject(m_pConnectThread->m_hThread, INFINITE);
  }
  return true;
}

void CPositionSensor::CloseTransportAndThread()
{
  // Held through the wait, so no new connect thread can start meanwhile. The connect sequence must
  // therefore not take m_csOpen, for instance by calling OpenComms: it would block on the lock
  // while this thread waits for it.
  CSingleLock lock(&m_csOpen, TRUE);
  if (!m_pConnectThread || OnConnectThread())
    return;
  m_bClosing.store(true);
  if (m_pComms)
    m_pComms->CommsClose();
  WaitForConnectThread();
  delete m_pConnectThread;
  m_pConnectThread = nullptr;
  m_bClosing.store(false);
}

bool CPositionSensor::CloseComms()
{
  return CloseSensorComms(true);
}

bool CPositionSensor::CloseSensorComms(bool waitForConnectThread)
{
  // The connect sequence sees the closing flag before the transport goes, and stops.
  m_bClosing.store(true);
  m_bOpenedSinceClose.store(false);
  m_nCloses.fetch_add(1);
  const bool result = CloseTransport();
  // On the connect thread itself the lock and the wait are both skipped. The thread object then
  // stays in place until a later OpenComms, a close from another thread or the destructor reaps
  // it.
  if (waitForConnectThread && !OnConnectThread()) {
    CSingleLock lock(&m_csOpen, TRUE);
    if (m_pConnectThread) {
      WaitForConnectThread();
      delete m_pConnectThread;
      m_pConnectThread = nullptr;
    }
  }
  // Lowered after the wait, because a connect sequence still running would otherwise miss the
  // request to stop.
  m_bClosing.store(false);
  // Comes last so that, after a wait, it overrides a state the connect thread may have set while
  // it was ending.
  SetCommsState(COMMS_DISCONNECTED);
  return result;
}

bool CPositionSensor::CloseTransport()
{
  return m_pComms ? m_pComms->CommsClose() : false;
}

void CPositionSensor::SetCommsState(CommsState state)
{
  ::EnterCriticalSection(&m_csData);
  // The state is atomic, yet the lock is needed: GetPosition tests the state and copies the
  // position under it, and no change of state can fall between the two.
  m_eCommsState.store(state);
  ::LeaveCriticalSection(&m_csData);
}

CommsState CPositionSensor::GetCommsState()
{
  ::EnterCriticalSection(&m_csData);
  const CommsState state = m_eCommsState.load();
  ::LeaveCriticalSection(&m_csData);
  return state;
}

bool CPositionSensor::CommsConnected()
{
  return GetCommsState() == COMMS_CONNECTED;
}

void CPositionSensor::CancelComms()
{
  // Tested before the close, which sets the state to disconnected. Cancelling an established
  // connection closes it without marking a user cancel.
  if (GetCommsState() == COMMS_CONNECTING)
    m_bUserCancelled.store(true);
  CloseComms();
}

int CPositionSensor::ConnectionProgress()
{
  return m_nConnectionProgress.load();
}

bool CPositionSensor::Connecting()
{
  return m_bConnecting.load();
}

void CPositionSensor::SetChangeEvent(void* changeEvent)
{
  m_hChangeEvent.store(changeEvent);
}

void CPositionSensor::SetComms(CCommsAbstractionLayer* comms)
{
  m_pComms = comms;
}

DWORD CPositionSensor::LastCommsError()
{
  return m_pComms ? m_pComms->GetLastError() : 0;
}

bool CPositionSensor::IsBluetoothConnection()
{
  return false;
}

bool CPositionSensor::IsWindowsBluetoothConnection()
{
  if (!m_pComms)
    return false;
  const CString port = m_pComms->GetParameters().ConnectionType;
  // The name must begin with these nine characters, so "Bluetooth 2" qualifies and "COM2" does
  // not.
  return port.Left(9) == L"Bluetooth" && _operatingsystem() >= 10;
}

void CPositionSensor::GoVirtual()
{
  // Set before the close, so an OpenComms arriving in between finds the sensor virtual and starts
  // nothing. From here GetPosition answers although the comms are disconnected. LeaveVirtual just
  // drops the flag; it does not reconnect.
  m_bVirtual.store(true);
  CloseComms();
}

void CPositionSensor::LeaveVirtual()
{
  m_bVirtual.store(false);
}

bool CPositionSensor::IsVirtual()
{
  return m_bVirtual.load();
}

// --- Position ---

void CPositionSensor::NewPosition(const CGeoPoint& position)
{
  ::EnterCriticalSection(&m_csData);
  m_ptCurrent = position;
  // The bias goes into the stored copy, on the grid elevation and the WGS84 height alike, so the
  // two stay in step and the caller's point is unchanged.
  m_ptCurrent.AdjustGridElevation(m_dElevationBias);
  m_ptCurrent.AdjustWGS84Height(m_dElevationBias);
  CalculatePositionJavaTime();
  ::LeaveCriticalSection(&m_csData);
  if (!m_bNoChangeEvent.load()) {
    // Signalled after the lock is released, so a woken reader does not at once block on m_csData.
    // The position is already stored by then.
    if (void* event = m_hChangeEvent.load())
      ::SetEvent(event);
  }
}

void CPositionSensor::CalculatePositionJavaTime()
{
  m_nPositionJavaTime.store(m_clock->JavaTime());
}

bool CPositionSensor::GetPosition(CGeoPoint& out)
{
  ::EnterCriticalSection(&m_csData);
  const bool answers = m_bVirtual.load() || m_eCommsState.load() == COMMS_CONNECTED;
  // On a false return the caller's point keeps its former content.
  if (answers)
    out = m_ptCurrent;
  ::LeaveCriticalSection(&m_csData);
  return answers;
}

bool CPositionSensor::ExtrapolatePosition(DWORD aheadMs, double grade, CGeoPoint& out)
{
  ::EnterCriticalSection(&m_csData);
  const bool result = m_path.ExtrapolatePosition(aheadMs, grade, out);
  ::LeaveCriticalSection(&m_csData);
  return result;
}

void CPositionSensor::UpdatePath(CGeoPoint& position, double tolerance)
{
  ::EnterCriticalSection(&m_csData);
  // NewPosition does not do this: without calls here, velocity, path bearing and extrapolation get
  // no new data.
  m_path.UpdatePosition(position, tolerance);
  ::LeaveCriticalSection(&m_csData);
}

double CPositionSensor::Velocity()
{
  ::EnterCriticalSection(&m_csData);
  const double velocity = m_path.Velocity();
  ::LeaveCriticalSection(&m_csData);
  return velocity;
}

double CPositionSensor::EstimatedHeading()
{
  ::EnterCriticalSection(&m_csData);
  const double heading = m_pHeadingEstimator ? m_pHeadingEstimator->Bearing() : m_path.Bearing();
  ::LeaveCriticalSection(&m_csData);
  return heading;
}

void CPositionSensor::SetHeadingEstimator(CPathCalc* estimator)
{
  ::EnterCriticalSection(&m_csData);
  // The estimator is borrowed, not owned. EstimatedHeading uses it under this lock, so once a call
  // with null returns, the former estimator is no longer in use there and may be destroyed.
  m_pHeadingEstimator = estimator;
  ::LeaveCriticalSection(&m_csData);
}

void CPositionSensor::SetMotionParameters(double maxHorizontalSpeed, double maxVerticalSpeed, DWORD expectedUpdateMs,
                                          int maxRegressionCount, double minPositionTolerance)
{
  ::EnterCriticalSection(&m_csData);
  m_path.SetMaxExpectedVelocities(maxHorizontalSpeed, maxVerticalSpeed);
  m_path.SetExpectedUpdateRate(expectedUpdateMs);
  m_path.SetMaxRegressionCount(maxRegressionCount);
  m_path.SetMinPosTolerance(minPositionTolerance);
  ::LeaveCriticalSection(&m_csData);
}

void CPositionSensor::SetMotionMinRegression(int count)
{
  ::EnterCriticalSection(&m_csData);
  m_path.SetMinRegressionCount(count);
  ::LeaveCriticalSection(&m_csData);
}

void CPositionSensor::ChangeSimulatorPos(CGeoPoint& position)
{
  ::EnterCriticalSection(&m_csData);
  // Acts only while all three coordinates are unset, so a position already received or placed is
  // never overwritten.
  if (m_ptCurrent.Northing() == GEO_UNSET && m_ptCurrent.Easting() == GEO_UNSET &&
      m_ptCurrent.Elevation() == GEO_UNSET)
    m_ptCurrent = position;
  ::LeaveCriticalSection(&m_csData);
}

void CPositionSensor::SetElevationBias(double bias)
{
  ::EnterCriticalSection(&m_csData);
  // Applies from the next NewPosition on; the stored position keeps the bias it was given.
  m_dElevationBias = bias;
  ::LeaveCriticalSection(&m_csData);
}

double CPositionSensor::ElevationBias()
{
  ::EnterCriticalSection(&m_csData);
  const double bias = m_dElevationBias;
  ::LeaveCriticalSection(&m_csData);
  return bias;
}

bool CPositionSensor::StartFastPositioning()
{
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  bool off = false;
  // True only for the call that actually switches it on: of two simultaneous calls one gets true,
  // and a call while it is already on gets false. StopFastPositioning mirrors this.
  return m_bFastPositioning.compare_exchange_strong(off, true);
}

bool CPositionSensor::StopFastPositioning()
{
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  bool on = true;
  return m_bFastPositioning.compare_exchange_strong(on, false);
}

bool CPositionSensor::FastPositioningActive()
{
  return m_bFastPositioning.load();
}

// --- Machine attitude ---

void CPositionSensor::SetMachineAttitude(double heading, double pitch, double roll)
{
  // The three angles change under one lock, so a reader cannot get the heading of one update with
  // the pitch of another.
  std::lock_guard<std::mutex> lock(m_attitudeLock);
  m_dAttitudeHeading = heading;
  m_dAttitudePitch = pitch;
  m_dAttitudeRoll = roll;
}

void CPositionSensor::GetMachineAttitude(double& heading, double& pitch, double& roll)
{
  std::lock_guard<std::mutex> lock(m_attitudeLock);
  heading = m_dAttitudeHeading;
  pitch = m_dAttitudePitch;
  roll = m_dAttitudeRoll;
}

double CPositionSensor::SiteCorrectedHeading(double heading)
{
  double rotation = 0.0;
  if (CSiteParameters* site = CSiteParameters::Instance()) {
    if (CRedUruvoformation* localization = site->Localization()) {
      const double r = localization->HorizontalRotation();
      // An unset rotation counts as none, as does a site without localization.
      if (r != GEO_UNSET)
        rotation = r;
    }
  }
  double h = geo_normalised_bearing(heading - rotation);
  // Moves the upper half of the circle to negative values, up to and including pi. Heading 3.5
  // with rotation 0.2 gives 3.3, which becomes about -2.983.
  if (h > std::numbers::pi)
    h -= 2.0 * std::numbers::pi;
  return h;
}

void CPositionSensor::GetMachineAttitudeInGPSFrameLegacy(double& heading, double& pitch, double& roll)
{
  double h = 0.0, p = 0.0, r = 0.0;
  GetMachineAttitude(h, p, r);
  heading = SiteCorrectedHeading(h);
  // Here the change of frame is a mere sign flip, so pitch 0.02 becomes -0.02; the New variant
  // goes through a rotation instead.
  pitch = -p;
  roll = -r;
}

void CPositionSensor::GetMachineAttitudeInGPSFrameNew(double& heading, double& pitch, double& roll)
{
  double h = 0.0, p = 0.0, r = 0.0;
  GetMachineAttitude(h, p, r);
  CGeo7PTrans rotation;
  // Mind the argument orders: the angles go in as pitch, roll, heading and come out as roll,
  // pitch, heading. The site correction follows, on the extracted heading.
  rotation.Set(geo_nee{0.0, 0.0, 0.0}, p, r, h, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  rotation.GetEulerAnglesNED(roll, pitch, heading);
  heading = SiteCorrectedHeading(heading);
}

// --- Windows ---

void CPositionSensor::Attach(CWnd* window)
{
  const HWND handle = HandleOf(window);
  std::lock_guard<std::mutex> lock(m_attachLock);
  // The whole table is searched for the window before a free slot is taken, because a slot freed
  // by Detach may lie ahead of its existing entry. A null window matches an empty slot here and
  // adds nothing. With the table full, the window stays unattached.
  for (const auto& entry : m_hAttachedWindows)
    if (entry.load() == handle)
      return;
  for (auto& entry : m_hAttachedWindows) {
    if (!entry.load()) {
      entry.store(handle);
      return;
    }
  }
}

void CPositionSensor::Detach(CWnd* window)
{
  // The entry is found by handle, so detach while the window still has one; afterwards the lookup
  // yields null and the old entry would remain.
  const HWND handle = HandleOf(window);
  std::lock_guard<std::mutex> lock(m_attachLock);
  for (auto& entry : m_hAttachedWindows) {
    if (entry.load() == handle) {
      entry.store(nullptr);
      return;
    }
  }
}

void CPositionSensor::NotifyAll(UINT message, WPARAM wParam, LPARAM lParam)
{
  for (int i = 0; i < kMaxAttachedWindows; ++i) {
    // Read without m_attachLock, so a window being detached at this moment may still be sent the
    // message. Posting does not wait for the receiver.
    const HWND window = m_hAttachedWindows[i].load();
    if (!window)
      continue;
    if (::PostMessageW(window, message, wParam, lParam))
      continue;
    // Fetched before the logging calls, which could replace the thread's last error. A failed post
    // does not keep the remaining windows from being notified.
    const DWORD error = ::GetLastError();
    if (CLogFile* log = m_pLog.load()) {
      CString text;
      text.Format(L"Post message failed %u %d %u %llu %lld", error, i, message,
                  static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
      log->Text(text, 1);
    }
  }
}

// --- The process-wide position log ---

CString CPositionSensor::PositionSensorLogPath(const SYSTEMTIME& time)
{
  CString path;
  // Numbers are not padded: hour 14, minute 5, second 9 begin the name with
  // PositionSensorLog_14_5_9, so names do not sort by time.
  path.FormatMessage(L"%1!s!\\LOGS\\PositionSensorLog_%2!i!_%3!i!_%4!i!_%5!i!-%6!i!-%7!i!.log",
                     static_cast<const wchar_t*>(_halvexOrvanPath()), static_cast<int>(time.wHour),
                     static_cast<int>(time.wMinute), static_cast<int>(time.wSecond), static_cast<int>(time.wDay),
                     static_cast<int>(time.wMonth), static_cast<int>(time.wYear));
  return path;
}

void CPositionSensor::EnableFileLogging(const CSensorClock* clock)
{
  const CSensorClock& c = clock ? *clock : CSensorClock::System();
  const CString path = PositionSensorLogPath(c.LocalTime());
  // The start count and the time in the file name come from the same clock, and the count is in
  // place before the log opens.
  SetStartTickCount(c.TickCount());
  OpenAsciiLogFile(path);
}

void CPositionSensor::OpenAsciiLogFile(const wchar_t* path)
{
  CLogFile* log = CLogFile::Instance();
  m_PosSensorLogFile.store(log);
  log->Open(path, 1, 1);
}

void CPositionSensor::OpenAsciiLogFileForReading(const wchar_t* path)
{
  CLogFile* log = m_PosSensorLogFile.load();
  if (!log) {
    log = CLogFile::Instance();
    m_PosSensorLogFile.store(log);
  }
  log->OpenSelectedLogFile(path);
  // Raised after the file has been selected, so code that sees playback mode finds the log pointer
  // already set.
  m_playbackmode.store(true);
}

void CPositionSensor::CloseAsciiLogFileForReading()
{
  if (CLogFile* log = m_PosSensorLogFile.load())
    log->CloseReadFile();
  m_playbackmode.store(false);
}

void CPositionSensor::CloseAsciiLogFile()
{
  // The pointer is kept after closing, and a later opening for reading uses the same log object
  // again.
  if (CLogFile* log = m_PosSensorLogFile.load())
    log->Close();
}
