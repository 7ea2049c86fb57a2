// The byte-level link of CTotalStation: framing and writing commands, the read thread's loop that
// cuts the byte stream into messages and hands them on, and the request engine that waits for
// a command's acknowledgement or reply with resends and time-outs.
#include "dovrel/totalstation/TotalStation.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr size_t kReplyCapacity = 1024;
constexpr size_t kCommandCapacity = 256;

} // namespace

// --- Writing ---

bool CTotalStation::WriteString(const char* data, unsigned long length)
{
  if (!data)
    return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  DWORD written = 0;
  if (m_bRCInUse.load()) {
    std::lock_guard<std::mutex> rc(m_rcPort.write);
    if (m_pRCComms && m_pRCComms->CommsIsOpen())
      return m_pRCComms->WriteBytes(bytes, length, &written) && written == length;
  }
  // The read thread stays out of the transport while a write waits: a transport that guards its
  // reads and writes with one lock would otherwise hand it back to the read thread every time.
  struct Waiting {
    std::atomic<int>& count;
    explicit Waiting(std::atomic<int>& c) : count(c) { count.fetch_add(1); }
    ~Waiting() { count.fetch_sub(1); }
  } waiting(m_writesWaiting);
  std::lock_guard<std::mutex> hold(m_mainPort.write);
  if (!m_pComms)
    return false;
  return m_pComms->WriteBytes(bytes, length, &written) && written == length;
}

bool CTotalStation::SendCommandStringWithChecksum(const char* text)
{
  if (!text || !*text)
    return false;
  const std::string frame = tsformat::Frame(text, true, m_wTerminators.load());
  return WriteString(frame.data(), static_cast<unsigned long>(frame.size()));
}

bool CTotalStation::SendCommandString()
{
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  if (!m_szCommand[0])
    return false;
  const std::string frame = tsformat::Frame(m_szCommand, false, m_wTerminators.load());
  return WriteString(frame.data(), static_cast<unsigned long>(frame.size()));
}

void CTotalStation::SendAckResponse()
{
  SendCommandStringWithChecksum("ACK");
}

char* CTotalStation::CheckForDelim(char* text)
{
  if (!text)
    return nullptr;
  const std::string delimiter = Delimiter();
  return delimiter.empty() ? nullptr : std::strstr(text, delimiter.c_str());
}

std::string CTotalStation::Delimiter() const
{
  std::lock_guard<std::mutex> hold(m_delimiterLock);
  return m_delimiter;
}

void CTotalStation::SetDelimiter(const std::string& delimiter)
{
  std::lock_guard<std::mutex> hold(m_delimiterLock);
  m_delimiter = delimiter;
}

// --- Reply buffer ---

void CTotalStation::StoreReply(const std::string& text)
{
  std::lock_guard<std::mutex> hold(m_replyLock);
  const size_t n = std::min(text.size(), kReplyCapacity - 1);
  std::memcpy(m_szReply, text.data(), n);
  m_szReply[n] = 0;
}

std::string CTotalStation::ReplyText() const
{
  std::lock_guard<std::mutex> hold(m_replyLock);
  return std::string(m_szReply);
}

void CTotalStation::ClearReply()
{
  std::lock_guard<std::mutex> hold(m_replyLock);
  m_szReply[0] = 0;
}

// --- Read thread ---

UINT CTotalStation::ReadThreadProc(void* station)
{
  static_cast<CTotalStation*>(station)->ReadLoop();
  return 0;
}

void CTotalStation::ReadLoop()
{
  m_bRCInUse.store(false);
  m_bLateReplyOwed.store(false);
  const std::string delimiter = Delimiter();
  tsformat::MessageSplitter splitter(delimiter);
  ClearCancelUnlessConnecting();
  // The port is read in blocks of what has arrived; the messages are split from the block byte
  // by byte as they were from single reads. Bytes read before a pause are split first.
  unsigned char block[256];
  DWORD at = 0, end = 0;
  while (!Cancelled()) {
    if (splitter.Overflowing()) {
      PortHold hold(m_mainPort);
      if (m_pComms)
        m_pComms->PurgeTXRX();
      splitter.Reset();
    }
    if (at == end) {
      if (m_bReadingPaused.load()) {
        StationClock().Sleep(m_waits.ReadPausedSleep);
        continue;
      }
      DWORD read = 0;
      bool broken = false;
      if (ReadRCBlock(block, sizeof block, read)) {
        // The loop lives as long as the main port, whichever port brought the bytes.
        std::lock_guard<CLinkLock> hold(m_mainPort.read);
        if (!m_pComms || !m_pComms->CommsIsOpen())
          break;
      } else if (!ReadMainBlock(block, sizeof block, read, broken)) {
        break;
      }
      // A message cut by a broken link is not ended by the bytes of the next connection.
      if (broken)
        splitter.Reset();
      if (read == 0)
        continue;
      at = 0;
      end = std::min<DWORD>(read, sizeof block);
      m_dwLastReceive.store(StationClock().TickCount());
    }
    const char byte = static_cast<char>(block[at++]);
    if (!splitter.Add(byte) && !splitter.EndIfLone(LoneReplyEnds()))
      continue;
    HandleMessage(splitter.Message());
  }
  m_bReadEnded.store(true);
  SignalLink(m_hReadEndedEvent);
}

bool CTotalStation::ReadMainBlock(unsigned char* into, DWORD size, DWORD& read, bool& broken)
{
  read = 0;
  broken = false;
  // The write side stays free: a command written while this read waits goes out at once; a
  // write already waiting goes first.
  while (m_writesWaiting.load() > 0 && !Cancelled())
    std::this_thread::yield();
  std::lock_guard<CLinkLock> hold(m_mainPort.read);
  CCommsAbstractionLayer* comms = m_pComms;
  if (!comms || !comms->CommsIsOpen())
    return false;
  // A pause asked for while this thread waited for the port leaves the port to its asker, who
  // waits for a read in progress (see StartRadioConnectionTest).
  if (m_bReadingPaused.load())
    return true;
  broken = !comms->ReadAvailable(into, size, &read, static_cast<int>(m_waits.ReadTimeout));
  return comms->CommsIsOpen();
}

bool CTotalStation::ReadRCBlock(unsigned char* into, DWORD size, DWORD& read)
{
  read = 0;
  if (!m_bRCInUse.load())
    return false;
  // Held for the whole read: the port is not replaced or deleted under it, and a swap that waits
  // for it is next (its close has woken this read).
  std::lock_guard<CLinkLock> hold(m_rcPort.read);
  if (!m_bRCInUse.load() || !m_pRCComms || !m_pRCComms->CommsIsOpen())
    return false;
  m_pRCComms->ReadAvailable(into, size, &read, static_cast<int>(m_waits.ReadTimeout));
  return true;
}

std::string CTotalStation::LoneReplyEnds() const
{
  // An acknowledgement pattern of the single byte is a whole reply by itself.
  std::string lone;
  if (m_nAckChecksum.load() == 0)
    lone += tsformat::kACK;
  if (m_nNakChecksum.load() == 0)
    lone += tsformat::kNAK;
  return lone;
}

void CTotalStation::SignalLink(HANDLE event)
{
  if (m_bArmed.load())
    ::SetEvent(event);
}

void CTotalStation::HandleMessage(std::string message)
{
  WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(true); });
  const std::string delimiter = Delimiter();
  if (message.find(tsformat::AckPattern(tsformat::kACK, m_nAckChecksum.load(), delimiter)) != std::string::npos) {
    m_bLateReplyOwed.store(false);
    SignalLink(m_hAckEvent);
    return;
  }
  if (message.find(tsformat::AckPattern(tsformat::kNAK, m_nNakChecksum.load(), delimiter)) != std::string::npos) {
    SignalLink(m_hNakEvent);
    return;
  }
  const size_t start = message.find_first_not_of("\r\n");
  message.erase(0, start == std::string::npos ? message.size() : start);
  if (!message.empty() && message[0] == 'W') {
    SignalLink(m_hWaitEvent);
    return;
  }
  const size_t end = delimiter.empty() ? std::string::npos : message.find(delimiter);
  if (end == std::string::npos)
    return;
  message.resize(end);
  if (!ResponseStartOK(message.empty() ? 0 : message[0]))
    return;
  const char* text = message.c_str();
  const bool tracking = m_bTracking.load();
  if (IsTrackingResponse(text) && ExtractMeasurement(text, tracking))
    return;
  if (IsSearchResponse(text)) {
    ExtractSearchResponse(text);
    return;
  }
  if (!message.empty() && message[0] == '<')
    ExtractAngleMeasurement(text, tracking);
  if (IsRotationResponse(text)) {
    SendAckResponse();
    EndRotation();
    return;
  }
  if (IsSettingChangedNotification(text) && SettingChangedNotification(text))
    return;
  const bool stx = !message.empty() && message[0] == tsformat::kSTX;
  if (stx && GetCommsType() == SerialRemote) {
    if (message.size() >= 2)
      message.resize(message.size() - 2);
    StoreReply(message);
    return;
  }
  const size_t checksum = static_cast<size_t>(std::max(m_nChecksumLength.load(), 0));
  if (checksum != 0) {
    if (stx) {
      if (message.size() >= 2)
        message.resize(message.size() - 2);
    } else if (message.size() >= 3) {
      const bool comma = message.size() >= checksum && message[message.size() - checksum] == ',';
      if (!IsMireloTS() || IsExternalLink() || comma)
        message.resize(message.size() - 3);
    }
  }
  if (!stx && m_bLateReplyOwed.exchange(false) && m_bCommandInFlight.load()) {
    // The reply of a command that timed out, come before this command's acknowledgement: it is
    // taken from the instrument but is no answer to this command.
    SendAckResponse();
    return;
  }
  StoreReply(message);
  if (!m_bCommandInFlight.load())
    SendCommandStringWithChecksum("N");
  if (!stx)
    SignalLink(m_hReplyEvent);
}

// --- Request engine ---

unsigned long CTotalStation::GetSendCommandTimeout()
{
  if (!m_pComms)
    return 6000;
  switch (m_pComms->GetCommsType()) {
  case SerialCable:
    return 4000;
  case SerialRemote:
    return 30000;
  case SerialExternal:
    return 8000;
  default:
    return 6000;
  }
}

unsigned long CTotalStation::GetSendCommandRetryTimeout()
{
  if (!m_pComms)
    return 500;
  switch (m_pComms->GetCommsType()) {
  case SerialCable:
    return 500;
  case SerialRemote:
    return 6000;
  case SerialExternal:
    return 800;
  default:
    return 500;
  }
}

std::string CTotalStation::CommandText() const
{
  auto& self = const_cast<CTotalStation&>(*this);
  std::lock_guard<std::recursive_mutex> hold(self.m_requestLock);
  return std::string(m_szCommand);
}

bool CTotalStation::Request(const std::string& text, bool replyExpected, std::string* reply)
{
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  const size_t n = std::min(text.size(), kCommandCapacity - 1);
  std::memcpy(m_szCommand, text.data(), n);
  m_szCommand[n] = 0;
  m_bReplyExpected.store(replyExpected);
  const bool ok = SendCommandAndCheck();
  if (ok && reply)
    *reply = replyExpected ? ReplyText() : std::string();
  return ok;
}

bool CTotalStation::SendCommandAndCheck()
{
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  const HANDLE set[] = {m_hAckEvent, m_hNakEvent, m_hWaitEvent, m_hReplyEvent, m_hReadEndedEvent};
  const DWORD total = GetSendCommandTimeout();
  const DWORD wait = GetSendCommandRetryTimeout();
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  int progress = 1;
  bool acknowledged = false;
  bool replied = false;
  const bool replyExpected = m_bReplyExpected.load();
  // Armed before the first write: whatever answers from now on is kept for this command.
  for (HANDLE h : set)
    ::ResetEvent(h);
  m_bCommandInFlight.store(true);
  m_bArmed.store(true);
  bool result = false;
  auto showProgress = [&] {
    progress += 2;
    if (!ConnectAborted() && GetCommsState() != COMMS_CONNECTED)
      ProgressConnection(progress);
  };
  while (clock.TickCount() - start < total) {
    if (!acknowledged && !replied && !SendCommandStringWithChecksum(m_szCommand))
      break;
    if (m_bReadEnded.load())
      break;
    const DWORD r = clock.WaitAny(5, set, wait);
    if (r == WAIT_OBJECT_0) {
      acknowledged = true;
      if (!replyExpected) {
        result = true;
        break;
      }
    } else if (r == WAIT_OBJECT_0 + 1) {
      clock.Sleep(m_waits.NakPause);
      showProgress();
      acknowledged = false;
    } else if (r == WAIT_OBJECT_0 + 2) {
      SendCommandStringWithChecksum("N");
      clock.Sleep(m_waits.WaitPause);
      acknowledged = false;
    } else if (r == WAIT_OBJECT_0 + 3) {
      if (replyExpected) {
        SendAckResponse();
        result = true;
        break;
      }
      replied = true;
    } else if (r == WAIT_TIMEOUT) {
      if (ConnectAborted())
        break;
      showProgress();
    } else {
      break; // the read loop ended, or the wait failed
    }
  }
  // Acknowledged, but its reply did not come in time: the instrument may still send it.
  if (replyExpected && acknowledged && !result && !m_bReadEnded.load())
    m_bLateReplyOwed.store(true);
  m_bArmed.store(false);
  m_bCommandInFlight.store(false);
  return result;
}
