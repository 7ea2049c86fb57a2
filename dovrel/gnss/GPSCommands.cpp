// The receiver's command protocol: one exchange at a time (m_csCommand) writes a tagged command
// and waits for the answer that echoes its tag, with resends after a time-out, and judges the
// answer by the kind its row expects; free text, single strings and script files; the choice of
// the message-output command.
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSScrambler.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "platform/base/File.h"
#include "platform/base/Sync.h"
#include "zentha/Conversions.h"
#include "zentha/Timer.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char kCrLf[] = "\r\n";

} // namespace

bool CGPS::SendBytes(const void* bytes, DWORD length)
{
  CCommsAbstractionLayer* comms = Comms();
  if (!comms || Cancelled())
    return false;
  std::lock_guard lock(m_csSend);
  // A serial write its time-out cut short succeeds with part of the bytes written: the command
  // did not go out whole.
  DWORD written = 0;
  return comms->WriteBytes(static_cast<const unsigned char*>(bytes), length, &written) && written == length;
}

bool CGPS::SendString(const char* text)
{
  if (!text)
    return false;
  const std::string copy(text);
  const bool sent = SendBytes(copy.data(), static_cast<DWORD>(copy.size()));
  Clock().Wait(m_hPauseEvent, m_waits.StringPause);
  return sent;
}

bool CGPS::SendJCommand(jgps_CommandType number, bool force)
{
  // The caller filled the record on this thread; the exchange formats from a copy.
  const std::vector<JFill> fills = m_pParams->Fills;
  return Exchange(number, fills, force);
}

bool CGPS::Exchange(jgps_CommandType number, const std::vector<JFill>& fills, bool force)
{
  char trace[160];
  if (State() == COMMS_DISCONNECTED && !force) {
    std::snprintf(trace, sizeof trace, "GPS::SendJCommand %d COMMSSTATE_Disconnected\n", static_cast<int>(number));
    Trace(trace);
    return false;
  }
  if (Cancelled() && !force) {
    std::snprintf(trace, sizeof trace, "GPS::SendJCommand %d user cancelled\n", static_cast<int>(number));
    Trace(trace);
    return false;
  }
  // A simulated receiver has no receiver on its link: it accepts a command without sending it,
  // and a question that only a receiver could answer gets no answer, at once. Neither waits out
  // send retries or an answer time-out (the re-read after every save runs on the event thread).
  if (Simulator()) {
    const JCommandRow* row = number < JGPS_UnknownCommand ? FindJCommandRow(number) : nullptr;
    return row && row->Kind != JCommandKind::Plain;
  }
  if (!Comms()) {
    std::snprintf(trace, sizeof trace, "GPS::SendJCommand %d COMMSSTATE_Disconnected\n", static_cast<int>(number));
    Trace(trace);
    return false;
  }
  ReportProgress(-1);

  std::lock_guard exchange(m_csCommand);
  m_dwCommandsSent.fetch_add(1);
  const std::string tag = JCommandTag(number);
  const JCommandRow* row = FindJCommandRow(number);
  std::string text;
  JCommandKind kind = JCommandKind::Plain;
  std::uint8_t marks = 0;
  if (number == JGPS_UnknownCommand) {
    text = m_pParams->GenericText;
    marks = JMarkNoTag;
  } else if (number > JGPS_UnknownCommand) {
    text = tag + m_pParams->GenericText;
  } else if (!row) {
    std::snprintf(trace, sizeof trace, "GPS::SendJCommand %d not a command\n", static_cast<int>(number));
    Trace(trace);
    return false;
  } else {
    kind = row->Kind;
    marks = row->Marks;
    std::string rowTag = tag;
    if ((marks & JMarkNoTag) || ((marks & JMarkTunnelTag) && !DataTunnellingInUse()))
      rowTag.clear();
    if (number == 0x011 && IsWrapped()) {
      text = "QUIT";
    } else {
      std::optional<std::string> formatted = FormatJCommand(row->Template, rowTag, fills, marks);
      if (!formatted) {
        std::snprintf(trace, sizeof trace, "GPS::SendJCommand %d values do not fit\n", static_cast<int>(number));
        Trace(trace);
        return false;
      }
      text = std::move(*formatted);
    }
  }
  // Room for CR LF and the terminating zero; a scrambled row may also gain its two brackets.
  const std::size_t room = sizeof m_szCommand - ((marks & JMarkScrambled) ? 5 : 3);
  // Cut to the buffer, a value would reach the receiver as another, shorter one.
  if (text.size() > room) {
    std::snprintf(trace, sizeof trace, "GPS::SendJCommand %d text too long\n", static_cast<int>(number));
    Trace(trace);
    return false;
  }
  // The set-points go out many times a second and are never traced; passwords and PINs never.
  if (marks & JMarkSecret) {
    std::snprintf(trace, sizeof trace, "GPS::SendJCommand %03X (value withheld)\n", static_cast<unsigned>(number));
    Trace(trace);
  } else if (text.find("setpts") == std::string::npos) {
    Trace(("GPS::SendJCommand " + text + "\n").c_str());
  }
  std::memset(m_szCommand, 0, sizeof m_szCommand);
  std::memcpy(m_szCommand, text.data(), text.size());
  std::size_t length = text.size();
  if (marks & JMarkScrambled) {
    m_szCommand[sizeof m_szCommand - 1] = '\0';
    EncryptPacket(m_szCommand, length);
    length = ::strnlen(m_szCommand, sizeof m_szCommand - 3);
  }
  std::memcpy(m_szCommand + length, kCrLf, 2);
  length += 2;

  StartAnswerValues(number);
  {
    std::lock_guard lock(m_answerLock);
    m_dwCommandID = number;
    m_bAwaitingAnswer = kind != JCommandKind::None;
  }
  ::ResetEvent(m_hResponseEvent);
  auto endExchange = [this] {
    std::lock_guard lock(m_answerLock);
    m_bAwaitingAnswer = false;
    // The caller's buffers belong to this exchange only.
    m_pParams->AnswerBuffer = nullptr;
    m_pParams->MountPoints = nullptr;
  };

  bool sent = false;
  for (int attempt = 0; attempt < 3 && !sent; ++attempt) {
    if (!Comms() || ((Cancelled() || State() == COMMS_DISCONNECTED) && !force)) {
      Trace("GPS::SendJCommand disconnected or user cancelled\n");
      endExchange();
      return false;
    }
    sent = SendBytes(m_szCommand, static_cast<DWORD>(length));
    if (!sent) {
      Trace("GPS::SendJCommand Send Failed\n");
      Clock().Wait(m_hPauseEvent, m_waits.SendRetryPause);
    }
  }
  // A command that never went out gets no answer: the exchange fails without waiting for one.
  if (!sent) {
    endExchange();
    return false;
  }
  if (kind == JCommandKind::None) {
    endExchange();
    return true;
  }

  const DWORD timeout = AnswerTimeout(number);
  const DWORD expected = kind == JCommandKind::Accepted ? JGPS_AcceptedResponse : static_cast<DWORD>(JGPS_ResponseRE);
  bool result = false;
  int resends = 0;
  qelv_util::HiResTimer stopwatch;
  for (;;) {
    const DWORD elapsed = stopwatch.GetElapsedMs();
    if (elapsed >= timeout)
      break;
    m_dwWaitStartTick.store(Now());
    // A close under way (its pause event) or the user's cancel ends the wait of an exchange it
    // does not force: the close would otherwise wait out the answer time-out for a receiver it
    // is leaving, the cancel for an answer nobody uses any more.
    const HANDLE events[4] = {m_hResponseEvent, m_hReadThreadExitEvent, m_hPauseEvent, m_hCancelEvent};
    const DWORD wait = Clock().WaitForAnswer(events, force ? 2 : 4, timeout - elapsed);
    if (wait == WAIT_OBJECT_0 + 2) {
      Trace("GPS::SendJCommand closing\n");
      break;
    }
    if (wait == WAIT_OBJECT_0 + 3) {
      Trace("GPS::SendJCommand user cancelled\n");
      break;
    }
    if (wait == WAIT_OBJECT_0) {
      const std::uint64_t response = m_response.load();
      const auto answered = static_cast<DWORD>(response >> 32);
      const auto type = static_cast<DWORD>(response & 0xFFFFFFFFu);
      if (number != JGPS_UnknownCommand && answered != number) {
        Trace("GPS::SendJCommand jtype != JGPS_UnknownCommand && m_dwResponseID != (DWORD)jtype\n");
        continue;
      }
      if (type == expected) {
        result = true;
      } else if (type == JGPS_ErrorResponse) {
        Trace("GPS::SendJCommand JGPS_ErrorResponse\n");
      } else if (type == JGPS_UnknownResponse) {
        Trace("GPS::SendJCommand JGPS_UnknownResponse\n");
      } else if (type < JGPS_UnknownResponse) {
        std::snprintf(trace, sizeof trace, "GPS::SendJCommand Unexpected response type \"%s\"\n",
                      std::string(JGPSMessageId(static_cast<int>(type))).c_str());
        Trace(trace);
      } else {
        std::snprintf(trace, sizeof trace, "GPS::SendJCommand Unexpected response type %d\n", static_cast<int>(type));
        Trace(trace);
      }
      break;
    }
    if (wait == WAIT_OBJECT_0 + 1) {
      // The read thread ended: restarted, unless the receiver closed meanwhile (the restart does
      // not reopen a closed receiver), which ends the exchange. The state is looked at after the
      // restart: the ended thread's own handling of the broken stream may close the receiver
      // while the restart runs, which then starts no thread, and no answer can come.
      ReInitialiseReadThread();
      if (State() == COMMS_DISCONNECTED && !force)
        break;
      continue;
    }
    if (wait == WAIT_TIMEOUT) {
      if (number == 0x078)
        break;
      Trace("GPS::SendJCommand Timeout\n");
      ++resends;
      if (resends < 3 && Comms() && (!Cancelled() || force)) {
        SendBytes(m_szCommand, static_cast<DWORD>(length));
        stopwatch.Reset();
        continue;
      }
      break;
    }
  }
  endExchange();
  return result;
}

DWORD CGPS::AnswerTimeout(jgps_CommandType number)
{
  switch (number) {
  case 0x0FA: {
    // The log list comes slowly over a slow line.
    CCommsAbstractionLayer* comms = Comms();
    return comms && comms->CurrentSpeed() < 115200 ? m_waits.LogListSlowTimeout : m_waits.LogListTimeout;
  }
  case 0x078: return m_waits.CasterTableTimeout;
  case 0x182: return m_waits.FileInitTimeout;
  case 0x0B6:
  case 0x012: return m_waits.SlowSetTimeout;
  default: return m_dwCommandTimeout.load();
  }
}

bool CGPS::RetryJCommand(jgps_CommandType number, int tries)
{
  for (int i = 0; i < tries && !Cancelled(); ++i)
    if (SendJCommand(number, false))
      return true;
  return false;
}

bool CGPS::SendOn(jgps_CommandType number, std::initializer_list<JFill> fills, bool force)
{
  return Exchange(number, std::vector<JFill>(fills), force);
}

bool CGPS::RetryOn(jgps_CommandType number, int tries, std::initializer_list<JFill> fills)
{
  const std::vector<JFill> values(fills);
  for (int i = 0; i < tries && !Cancelled(); ++i)
    if (Exchange(number, values, false))
      return true;
  return false;
}

bool CGPS::SendTextNoTag(const char* text)
{
  std::lock_guard exchange(m_csCommand);
  std::snprintf(m_pParams->GenericText, sizeof m_pParams->GenericText, "%s", text);
  m_pParams->AnswerBuffer = nullptr;
  return Exchange(JGPS_UnknownCommand, {}, false);
}

bool CGPS::SendGenericCommand(const char* text, char* answer, WORD answerLength, DWORD timeout)
{
  std::lock_guard exchange(m_csCommand);
  std::snprintf(m_pParams->GenericText, sizeof m_pParams->GenericText, "%s", text ? text : "");
  // The answer goes into the caller's buffer of `answerLength` bytes, its terminator included.
  m_pParams->AnswerBuffer = answer;
  m_pParams->AnswerLength = answerLength > 0 ? static_cast<WORD>(answerLength - 1) : 0;
  if (timeout > 0)
    m_dwCommandTimeout.store(timeout);
  const jgps_CommandType number = static_cast<jgps_CommandType>(_random_uint16() % 3554 + 542);
  const bool result = Exchange(number, {}, false);
  m_dwCommandTimeout.store(m_waits.CommandTimeout);
  return result;
}

bool CGPS::SendPowerDownCommand()
{
  return SendOn(0x181, {}, true);
}

jgps_CommandType CGPS::BinaryMessagingCommand()
{
  if (m_bVodozoriMode)
    return 0x121;
  if (m_bMastlessMode)
    return m_bRawRecordsAccepted.load() ? 0x11F : 0x11E;
  if (m_bRazorivMode)
    return m_bRawRecordsAccepted.load() ? 0x113 : 0x112;
  return m_dFirmwareVersion.load() > 4.5 ? 0x204 : 0x00B;
}

bool CGPS::SendScriptFile(const CString& path)
{
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  char line[1024 + 2];
  std::size_t used = 0;
  auto sendLine = [&]() {
    const bool sent = SendBytes(line, static_cast<DWORD>(used));
    used = 0;
    if (sent)
      Clock().Wait(m_hPauseEvent, m_waits.ScriptLinePause);
    return sent;
  };
  bool ok = true;
  for (;;) {
    char c = 0;
    DWORD read = 0;
    if (!::ReadFile(file, &c, 1, &read, nullptr)) {
      ok = false;
      break;
    }
    if (read == 0) {
      if (used > 0) {
        std::memcpy(line + used, kCrLf, 2);
        used += 2;
        ok = sendLine();
      }
      break;
    }
    if (c == ' ' || c == '\t')
      continue;
    if (used >= 1024) {
      ok = false;
      break;
    }
    line[used++] = c;
    if (c == '\n' && !sendLine()) {
      ok = false;
      break;
    }
  }
  ::CloseHandle(file);
  return ok;
}

void CGPS::gps_encrypt(char* text, int length, const char* key)
{
  if (text && length > 0)
    gnss::ScrambleText(text, static_cast<std::size_t>(length), key, gnss::InstalledScramblerTables());
}
