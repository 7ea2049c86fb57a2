// The receiver's link: opening with retries and the network login, the hand-over to the
// configuration, the read thread that frames the stream and watches for gaps and silence, and
// closing.
#include "dovrel/gnss/GPS.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/TCPComms.h"
#include "dovrel/gnss/GPSObserver.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "pemvis/GPSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/mfc/WinThread.h"
#include "sabrel/LogFile.h"

#include <algorithm>
#include <cstring>

namespace {

// The reply the receiver's network login ends with: its TCP no-delay option off and on again.
constexpr std::string_view kNoDelayReply = "set,/par/net/tcp/nodelay,off;set,/par/net/tcp/nodelay,on\r\n";

} // namespace

CWinThread* CGPS::BeginConnectThread()
{
  // The close and cancel of an earlier run are cleared here, on the thread asking for the
  // connect, so that a close, delete or cancel coming before the new thread runs stands (a
  // cancel cleared by the thread as it starts was lost, and the connect made all its attempts).
  // Where this connect's dialog was handed out first, the cancel was cleared then, and one given
  // in between is this connect's (this open is the one counted just before the call).
  const bool prepared = m_nConnectPreparedOpen.exchange(0) == OpensAsked();
  const unsigned closes = m_nConnectPreparedCloses.load();
  if (!prepared || (closes != kAnyClose && closes != ClosesMade()))
    ClearCancel();
  ::ResetEvent(m_hClosedEvent);
  m_bConnectAsked.store(true);
  CWinThread* thread = CPositionSensor::BeginConnectThread();
  if (!thread)
    m_bConnectAsked.store(false);
  return thread;
}

bool CGPS::ClosedSinceConnectAsked() const
{
  return ::WaitForSingleObject(m_hClosedEvent, 0) == WAIT_OBJECT_0;
}

bool CGPS::BeginConnectSequence(bool& asked)
{
  asked = TakeConnectAsked();
  if (asked)
    return !ClosedSinceConnectAsked();
  // An open called directly starts uncancelled and unclosed: an earlier close left the closed
  // event set, which ended the first pause between attempts at once (one attempt, no error).
  ClearCancel();
  ::ResetEvent(m_hClosedEvent);
  return true;
}

bool CGPS::OpenSensorComms(bool configure)
{
  if (IsWrapped()) {
    ResetConnectionState();
    m_bConfigureFlag.store(configure);
    m_bConnectAsked.store(false);
    ClearCancel();
    m_bStreamInterrupted.store(false);
    SetGPSCommsState(COMMS_CONNECTING);
    NotifyAll(PSM_COMMS_STATE_CHANGED, 0, 0);
    WithButton([](CGPSElevationControlButton& b) {
      b.UpdateCommsStatus(true);
      b.UpdateConfiguringGPS(false);
    });
    m_bFastPositioning.store(true);
    if (m_pConnectingDlg)
      m_pConnectingDlg->CommsOpened();
    std::lock_guard lock(m_csObserver);
    if (m_pObserver)
      m_pObserver->OnCommsOpened();
    return true;
  }

  // On the thread of a connect asked for through OpenComms, the close and cancel of an earlier
  // run were cleared when it was asked for; one that came since then stands, so the sequence
  // ends at its next step and the retry pauses below end at once instead of running out. An
  // open called directly starts uncancelled.
  std::unique_lock open(m_csOpenGPS);
  m_nCommsInterrupted.store(0);
  m_reassembly.Clear();
  bool asked = false;
  if (!BeginConnectSequence(asked))
    return false;
  ReportProgress(0);
  if (Cancelled())
    return false;

  CCommsAbstractionLayer* comms = Comms();
  const int attempts = comms ? comms->NumberOfConnectionAttempts() : 0;
  bool opened = false;
  for (int attempt = 0; attempt < attempts && !opened; ++attempt) {
    if (CPositionSensor::OpenSensorComms(true)) {
      opened = true;
      break;
    }
    if (m_pConnectingDlg)
      m_pConnectingDlg->FinishedOpenSensorComms();
    {
      std::lock_guard lock(m_csObserver);
      if (m_pObserver)
        m_pObserver->OnOpenAttemptFinished();
    }
    if (Comms() && Comms()->UserCancelled()) {
      if (m_pConnectingDlg)
        m_pConnectingDlg->Cancel();
      std::lock_guard lock(m_csObserver);
      if (m_pObserver)
        m_pObserver->OnCommsCancelled();
    }
    if (Cancelled())
      return false;
    // The pause lets go of the open lock, so a close or a delete on another thread does not wait
    // it out, and ends when the receiver closes.
    open.unlock();
    const bool closed = Clock().Wait(m_hClosedEvent, m_waits.OpenRetryPause) == WAIT_OBJECT_0;
    if (closed)
      return false;
    open.lock();
    if (Cancelled())
      return false;
  }
  if (!opened) {
    if (!Cancelled())
      ReportError(comms ? comms->LastErrorStringID() : 0, comms ? comms->GetLastError() : 0);
    return false;
  }
  if (m_pConnectingDlg)
    m_pConnectingDlg->FinishedOpenSensorComms();
  {
    std::lock_guard lock(m_csObserver);
    if (m_pObserver)
      m_pObserver->OnOpenAttemptFinished();
  }
  WithButton([](CGPSElevationControlButton& b) { b.UpdateConfiguringGPS(true); });
  ResetConnectionState();
  m_nBTState = 3;
  m_bConfigureFlag.store(configure);
  SetGPSCommsState(COMMS_CONNECTING);

  if (m_bIsAuxiliary && m_bIsSlave && !m_bNotConnectable) {
    // The slave of the two-receiver system: identify it, configure it when its memory was
    // cleared, and start its output.
    static constexpr jgps_CommandType kIdentify[] = {0x001, 0x002, 0x055, 0x056};
    for (std::size_t i = 0; i < std::size(kIdentify); ++i) {
      if (!RetryJCommand(kIdentify[i], 5))
        return GPSNotResponding();
      if (i > 0 && Cancelled())
        return false;
    }
    if (m_bNVRamCleared.load()) {
      if (!SetOstrevelSlave(m_nOstrevelPort, m_nSlaveInterval, m_dSlaveOffset))
        return GPSNotResponding();
      m_bNVRamCleared.store(false);
    }
    SetGPSCommsState(COMMS_CONNECTED);
    NotifyAll(PSM_COMMS_STATE_CHANGED, 0, 0);
    WithButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(true); });
    SetPositionOutput(true);
    if (!FastPositioningActive())
      return GPSNotResponding();
    if (m_pConnectingDlg)
      m_pConnectingDlg->CommsOpened();
    {
      std::lock_guard lock(m_csObserver);
      if (m_pObserver)
        m_pObserver->OnCommsOpened();
    }
    WithButton([](CGPSElevationControlButton& b) { b.UpdateConfiguringGPS(false); });
    return !Cancelled();
  }

  for (int pass = 0; pass < 10; ++pass) {
    if (m_bMastlessMode) {
      // The receiver's file system comes up before it takes the blade-sensor set-up.
      for (int i = 0; i < 5; ++i) {
        if (Cancelled())
          return false;
        ReportProgress(-1);
        const bool ready = GetFileInitStatus();
        int current = 0, total = 0;
        GetFileInitStatus(current, total);
        if (!ready) {
          if (m_pConnectingDlg)
            m_pConnectingDlg->ProgressCF(total, current);
          Clock().Wait(m_hPauseEvent, m_waits.FileInitPause);
        }
      }
      int current = 0, total = 0;
      GetFileInitStatus(current, total);
      if (m_pConnectingDlg)
        m_pConnectingDlg->ProgressCF(total, current);
      while (total > 0 && current < total) {
        if (Cancelled())
          return false;
        GetFileInitStatus();
        GetFileInitStatus(current, total);
        if (m_pConnectingDlg)
          m_pConnectingDlg->ProgressCF(total, current);
        if (current < total)
          Clock().Wait(m_hPauseEvent, m_waits.FileInitLongPause);
      }
    }
    if (ConfigureGPS(configure))
      return true;
    if (Cancelled())
      return false;
    CPositionSensor::OpenSensorComms(configure);
  }
  return false;
}

void CGPS::ResetConnectionState()
{
  {
    std::lock_guard lock(m_csPosition);
    m_dwTimeOfWeek = 0;
    m_wWeek = 0xFFFF;
    m_bUTCReceived = false;
    m_nCorrectionAge = 999;
    m_dLinkQuality = 0.0;
    m_nCorrectionType = GPS_CORRECTION_NONE;
    m_nVirtualCorrectionsPort = -1;
    m_bModemBusy = false;
    m_dwMsecsOfWeek = 0xFFFFFFFF;
    m_wFix = 0;
    m_position = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
    m_geodetic = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble, 0.0f, 0};
  }
  m_nPPPState.store(0);
  m_reassembly.Clear();
  m_bStreamInterrupted.store(false);
  m_nPipeOpen = 0;
  {
    std::lock_guard lock(m_clockLock);
    m_bSetClock.store(m_clockSetting.Enabled);
  }
}

void CGPS::SetupCommsLogin(CString linkType)
{
  std::vector<CommsLoginData> script(3);
  MakeCommsLoginStep("login: ", "\r\n", 200, script[0]);
  // The password of the link's settings, in the ANSI code page; it goes to the link only.
  const CStringA password(Comms() ? Comms()->GetParameters().Password : CString());
  std::string reply(password.GetString(), static_cast<std::size_t>(password.GetLength()));
  reply += "\r\n";
  MakeCommsLoginStep("Password: ", reply, 200, script[1]);
  MakeCommsLoginStep("", kNoDelayReply, 100, script[2]);
  std::fill(reply.begin(), reply.end(), '\0');
  if (linkType.Left(3) == L"TCP" && Comms())
    Comms()->LoginRequired(script);
  if (m_pEthernetComms)
    m_pEthernetComms->LoginRequired(script);
  for (CommsLoginData& step : script)
    std::memset(step.Reply, 0, sizeof step.Reply);
}

bool CGPS::SetupWrappedGPS()
{
  if (!m_pWrappedGPS)
    return false;
  SendOn(0x019, {std::string("/dev/ser/d")});
  const std::string port = Port();
  int in = PipeOpen("/dev/ser/d", port.c_str(), 115200, 0, 8, 1);
  if (in < 0)
    return false;
  int out = PipeOpen(port.c_str(), "/dev/ser/d", 115200, 0, 8, 1);
  if (out < 0) {
    PipeClose(in);
    return false;
  }
  ResumeReadThread();
  Clock().Wait(m_hPauseEvent, m_waits.WrappedPause);
  m_pWrappedGPS->ConfigureGPS(true);
  SendOn(0x021, {std::string("/dev/ser/d")});
  SendOn(0x020, {std::string("/dev/ser/d")});
  PipeClose(out);
  PipeClose(in);
  SendOn(0x019, {std::string("/dev/ser/d")});
  SendOn(0x016, {std::string("/dev/ser/d")});
  SendOn(0x017, {std::string("/dev/ser/d"), std::string("/dev/ser/a")});
  return true;
}


void CGPS::ReInitialiseReadThread()
{
  // A closed receiver is not reopened by a command that was still waiting when it closed.
  if (m_bNotConnectable || Cancelled() || State() == COMMS_DISCONNECTED)
    return;
  CCommsAbstractionLayer* comms = Comms();
  if (!comms)
    return;
  if (!comms->CommsIsOpen())
    comms->CommsOpen();
  std::lock_guard lock(m_readThreadObjectLock);
  if (m_pReadThread) {
    if (m_bReadThreadRunning.load())
      return;
    ::WaitForSingleObject(m_pReadThread->m_hThread, INFINITE);
    delete m_pReadThread;
    m_pReadThread = nullptr;
  }
  const int priority = comms->GetCommsType() == SerialCable ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL;
  CWinThread* thread = AfxBeginThread(&CGPS::ReadThreadProc, this, priority, 0, CREATE_SUSPENDED);
  if (!thread)
    return;
  thread->m_bAutoDelete = FALSE;
  m_pReadThread = thread;
  m_bReadThreadRunning.store(true);
  thread->ResumeThread();
}

void CGPS::ResumeReadThread()
{
  m_bPaused.store(false);
  ::SetEvent(m_hResumeEvent);
}

bool CGPS::ReadThreadRunning() const
{
  return m_bReadThreadRunning.load();
}

UINT CGPS::ReadThreadProc(void* param)
{
  return static_cast<CGPS*>(param)->ReadThread();
}

int CGPS::ReadForStream(std::uint8_t* into, int count)
{
  if (!Comms())
    return -1;
  DWORD read = 0;
  bool ok = false;
  bool skipped = false;
  {
    // Another thread waiting for the link has it first; this pass reads nothing.
    const std::unique_lock lock = m_csRead.ForReader();
    // While a pipe pair is open its caller reads the link.
    skipped = !lock.owns_lock() || m_bPaused.load();
    if (!skipped) {
      CCommsAbstractionLayer* comms = Comms();
      ok = comms &&
           comms->ReadAvailable(into, static_cast<DWORD>(count), &read, static_cast<int>(m_waits.Read));
      m_nStreamReads.fetch_add(1, std::memory_order_relaxed);
    }
  }
  // One look at the clock serves the tests of this pass.
  const DWORD now = Now();
  if (m_bRazorivMode && now - m_dwBodyTick.load() > m_waits.BodySensorSilence)
    m_bladeSlopeSensors[0]->SetCommsState(COMMS_DISCONNECTED);
  if (m_bMastlessMode && now - m_dwFrameTick.load() > m_waits.BodySensorSilence) {
    m_bladeSlopeSensors[2]->SetCommsState(COMMS_DISCONNECTED);
    m_bladeSlopeSensors[3]->SetCommsState(COMMS_DISCONNECTED);
  }
  if (skipped)
    return 0;
  if (!ok)
    return -1;
  if (Cancelled())
    return 0;
  SilenceTests(now);
  if (read == 0)
    return 0;
  m_dwLastByteTick.store(now);
  if (!m_bStreamHealthy.exchange(true))
    LogCommsEvent(L"Communications restored");
  return static_cast<int>(read);
}

void CGPS::SilenceTests(DWORD now)
{
  const DWORD silent = now - m_dwLastByteTick.load();
  if (State() != COMMS_DISCONNECTED && silent > m_waits.Gap && m_bStreamHealthy.load()) {
    IncrementCommsInterrupted();
    m_bStreamHealthy.store(false);
  }
  const bool interrupted = !m_bConnecting.load() && !m_bSilenceSuppressed.load() &&
                           State() != COMMS_DISCONNECTED && silent > m_waits.Silence;
  m_bStreamInterrupted.store(interrupted);
  if (!interrupted || now - m_dwLastSilenceAction.load() <= m_waits.SilenceRepeat)
    return;
  CommsStreamInterrupted();
  ResetPositionData();
  m_dwLastSilenceAction.store(now);
  m_dwLastByteTick.store(now);
  Notify10HzPosition(geo_llh{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble}, 0xFFFF, 0xFFFFFFFF);
}

void CGPS::ResetPositionData()
{
  std::lock_guard lock(m_csPosition);
  m_dPDOP = 0.0;
  m_dHRMS = m_dVRMS = m_d3DRMS = JGPS_UnsetDouble;
  ClearTiltLocked();
  m_position = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  m_dVelN = m_dVelE = m_dVelU = m_dVelSEP = JGPS_UnsetDouble;
  m_dwMsecsOfWeek = 0xFFFFFFFF;
  m_nSVs = m_nGPSSVs = m_nGLOSVs = m_nSBASSVs = m_nGalileoSVs = m_nBeidouSVs = m_nQZSSSVs = 0;
}

UINT CGPS::ReadThread()
{
  std::lock_guard life(m_csReadThread);
  const DWORD start = Now();
  m_dwLastByteTick.store(start);
  SetBodyTicks(start);
  m_bPaused.store(false);
  m_bStreamHealthy.store(true);

  // A new read thread serves a new connection: nothing of the last one's stream is framed.
  CJMessageFramer& framer = m_streamFramer;
  framer.Reset();
  bool readFailed = false;
  bool cancelledInMessage = false;
  std::vector<char> sentence(m_waits.NmeaLimit + 1);
  while (Comms() && !Cancelled()) {
    if (m_bPaused.load() && framer.Buffered() == 0) {
      // Bytes read before the pause are framed first. Then a real wait, ended by the pause's end
      // or a close: a clock that tests set answers its waits at once, and the paused thread
      // would spin.
      const HANDLE wake[] = {m_hPauseEvent, m_hResumeEvent};
      ::WaitForMultipleObjects(2, wake, FALSE, m_waits.PausedIdle);
      const DWORD now = Now();
      m_dwLastByteTick.store(now);
      SetBodyTicks(now);
      continue;
    }
    const StreamPass pass = ReadStreamPass(sentence);
    if (pass == StreamPass::Failed) {
      readFailed = true;
      break;
    }
    if (pass == StreamPass::Closing) {
      cancelledInMessage = true;
      break;
    }
  }
  if (readFailed)
    Trace("CGPS::ReadThreadProc !success\r\n");
  else if (cancelledInMessage)
    Trace("CGPS::ReadThreadProc m_usercancelled\r\n");
  m_bReadThreadRunning.store(false);
  ::SetEvent(m_hReadThreadExitEvent);
  if (!Cancelled())
    CommsStreamInterrupted();
  Trace("GPS comms thread exited\r\n");
  return 0;
}

CGPS::StreamPass CGPS::ReadStreamPass(std::vector<char>& sentence)
{
  CJMessageFramer& framer = m_streamFramer;
  const CJMessageFramer::Result result = framer.ReadNext();
  if (result == CJMessageFramer::Result::Failed)
    return StreamPass::Failed;
  if (result == CJMessageFramer::Result::Closing)
    return StreamPass::Closing;
  if (result == CJMessageFramer::Result::Nmea) {
    // The sentence runs to its line feed, at most NmeaLimit bytes.
    const std::size_t limit = std::min<std::size_t>(m_waits.NmeaLimit, sentence.size() - 1);
    int lastRead = 0;
    if (sentence.size() > 1 && ReadSentence(sentence.data(), limit, lastRead))
      DecodeNMEASentence(sentence.data(), limit);
    return lastRead < 0 ? StreamPass::Failed : StreamPass::Going;
  }
  if (result == CJMessageFramer::Result::Message)
    ParseJGPSData(framer.MutableBuffer(), framer.MutableBuffer() + framer.Received(), framer.Length());
  return StreamPass::Going;
}

void CGPS::IncrementCommsInterrupted()
{
  m_nCommsInterrupted.fetch_add(1);
}

void CGPS::CommsStreamInterrupted()
{
  Trace("CGPS::CommsStreamInterrupted\r\n");
  WithButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(false); });
  m_pDualSlopeSensor->SetSlopeValid(false);
  m_vodozoriValid[0] = m_vodozoriValid[2] = m_vodozoriValid[3] = false;
  if (Cancelled() || m_bConnecting.load())
    return;
  Trace("!m_usercancelled && !m_connecting\r\n");
  CPositionSensor::CloseComms();
  SetControlCommsState(COMMS_DISCONNECTED);
  if (HANDLE event = m_hChangeEvent.load())
    ::SetEvent(event);
}

void CGPS::ResetCommsDueToYalbrin()
{
  Trace("CGPS::ResetCommsDueToYalbrin\r\n");
  WithButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(false); });
  m_pDualSlopeSensor->SetSlopeValid(false);
  m_vodozoriValid[0] = m_vodozoriValid[2] = m_vodozoriValid[3] = false;
  if (m_bConnecting.load())
    return;
  Trace("!m_connecting\r\n");
  CPositionSensor::CloseComms();
  SetControlCommsState(COMMS_DISCONNECTED);
  if (HANDLE event = m_hChangeEvent.load())
    ::SetEvent(event);
}

bool CGPS::GPSNotResponding()
{
  if (Cancelled())
    return false;
  if (CLogFile* log = m_pLog.load()) {
    CString line(L"Connection failed ");
    const SYSTEMTIME t = Clock().LocalTime();
    CString time;
    time.Format(L"%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    log->Text(line + time, 1);
  }
  ReportError(IDS_GPS_NOT_RESPONDING, 0);
  return false;
}

bool CGPS::JoinReadThread(DWORD limit)
{
  CWinThread* thread = nullptr;
  {
    std::lock_guard lock(m_readThreadObjectLock);
    thread = m_pReadThread;
    m_pReadThread = nullptr;
  }
  if (!thread)
    return true;
  if (m_bReadThreadRunning.load())
    thread->SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
  if (::WaitForSingleObject(thread->m_hThread, limit) != WAIT_OBJECT_0) {
    // The thread ends within one read of the cancel flag; one that is still inside a read
    // is kept and waited for later, never killed.
    Trace("CGPS::CloseComms read thread still running\r\n");
    std::lock_guard lock(m_readThreadObjectLock);
    if (!m_pReadThread)
      m_pReadThread = thread;
    return false;
  }
  delete thread;
  return true;
}

bool CGPS::CloseComms()
{
  if (m_bNotConnectable)
    return true;
  bool wasConnected = false;
  // The close under way first: an exchange waiting for its answer on another thread ends now and
  // lets go of the command lock the closing commands below take.
  ::SetEvent(m_hPauseEvent);
  ::SetEvent(m_hClosedEvent);
  if (GetCommsState() != COMMS_DISCONNECTED) {
    CGNSSRadio* radio = Radio();
    if (radio && UsesDifferentialCorrections() && !UsesSatelliteBasedDifferentialCorrections())
      radio->ShutdownRTKRover(this);
    SendOn(0x00A, {Port()}, true);
    if (m_nPipeOpen != 0)
      SendJCommand(0x011, true);
    wasConnected = GetCommsState() == COMMS_CONNECTED;
    SetGPSCommsState(COMMS_DISCONNECTED);
    NotifyAll(PSM_COMMS_CLOSED, 0, 0);
    if (m_bPowerOffRequested.load() && m_bMastlessMode) {
      SendPowerDownCommand();
      if (m_pAuxiliaryGPS) {
        if (!m_pAuxiliaryGPS->CommsConnected())
          m_pAuxiliaryGPS->OpenComms(false);
        m_pAuxiliaryGPS->SendPowerDownCommand();
      }
    }
  }
  const bool cancelled = m_bUserCancelled.exchange(true);
  ::SetEvent(m_hPauseEvent);
  // Only a connected receiver's close waits for the connect thread: a close while connecting
  // may run on that thread itself.
  const bool result = CPositionSensor::CloseSensorComms(wasConnected);
  JoinReadThread(m_waits.CloseJoin);
  // The read thread of a close ends without its interruption handling: the slope between the
  // antennas is no longer measured, and is marked so once no sentence of that thread can follow.
  m_pDualSlopeSensor->SetSlopeValid(false);
  SetGPSCommsState(COMMS_DISCONNECTED);
  ::ResetEvent(m_hPauseEvent);
  if (cancelled)
    m_bUserCancelled.store(true);
  else
    ClearCancel();
  if (m_pAuxiliaryGPS && m_bIsSlave)
    m_pAuxiliaryGPS->CloseComms();
  return result;
}

void CGPS::Cancel()
{
  m_bUserCancelled.store(true);
  ::SetEvent(m_hCancelEvent);
}

void CGPS::ClearCancel()
{
  // The event first: a Cancel between the two leaves the flag up and its event set.
  ::ResetEvent(m_hCancelEvent);
  m_bUserCancelled.store(false);
}

CConnectingToSensorDlg* CGPS::ConnectionDialog(CString title, CWnd*)
{
  if (!m_pConnectingDlg)
    return nullptr;
  if (IsWrapped()) {
    m_bUserCancelled.store(true);
  } else if (GetCommsState() == COMMS_DISCONNECTED && !Connecting()) {
    // The dialog of the connect about to be asked for: a cancel left over from an earlier one is
    // cleared now, and one given from now on (in the dialog or through Cancel) is this connect's
    // and stands when it is asked for. Asked for after an open and before a close, it may be the
    // dialog of that open, whose connect ended already, and the close its caller gives then: that
    // close ends the mark, so the cancel it leaves does not stop the next connect.
    ClearCancel();
    m_nConnectPreparedCloses.store(OpenedSinceClose() ? ClosesMade() : kAnyClose);
    m_nConnectPreparedOpen.store(OpensAsked() + 1);
  }
  m_pConnectingDlg->SetSensorTitle(title);
  m_pConnectingDlg->ResetDialog();
  return m_pConnectingDlg.get();
}
