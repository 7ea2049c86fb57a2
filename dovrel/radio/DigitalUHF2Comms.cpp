// The digital UHF 2 radio's set-up link: connection, command mode, set and query exchanges, the
// named parameters, port rate, saving, keep-alive, closing and the channel map.
#include "dovrel/radio/DigitalUHF2Comms.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioSerialLine.h"
#include "dovrel/radio/RadioSetupLink.h"
#include "platform/base/File.h"
#include "platform/mfc/Controls.h"
#include "platform/net/Serial.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kReadLimit = CDigitalUHF2Comms::kBufferSize - 1;
constexpr std::size_t kSetReplyLimit = 5;
constexpr std::size_t kQueryReplyLimit = 20;
constexpr int kSearchStartPosition = 15;
constexpr const char kEscape[] = "++++";
constexpr const char kDataMode[] = "\r\nDATAMODE\r\n";

bool Contains(const char* bytes, std::size_t count, const char* text)
{
  const std::size_t n = std::strlen(text);
  for (std::size_t at = 0; at + n <= count; ++at)
    if (std::memcmp(bytes + at, text, n) == 0)
      return true;
  return false;
}

// The text of [at, end) on its own, so that a number read from it stops at `end`.
std::string Field(const char* at, const char* end)
{
  return std::string(at, static_cast<std::size_t>(end - at));
}

} // namespace

CDigitalUHF2Comms::CDigitalUHF2Comms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : m_receiver(receiver), m_radio(radio), m_notify(notify), m_port(INVALID_HANDLE_VALUE)
{
}

CDigitalUHF2Comms::CDigitalUHF2Comms(const CString& portName, CGNSSRadio* radio, CWnd* notify)
    : m_radio(radio), m_notify(notify), m_direct(true), m_portName(portName), m_port(INVALID_HANDLE_VALUE)
{
}

CDigitalUHF2Comms::~CDigitalUHF2Comms() = default;

void CDigitalUHF2Comms::Pause(DWORD ms) const
{
  radio_link::Pause(m_waits.Pause, ms);
}

void CDigitalUHF2Comms::Notify(DWORD baud)
{
  radio_link::NotifyProgress(m_progressSink, m_notify, baud);
}

// --- Replies and the channel map ---

std::size_t CDigitalUHF2Comms::StoreReply(const char* bytes, std::size_t count, char (&reply)[kBufferSize],
                                          bool blankNuls)
{
  const std::size_t kept = count < kReadLimit ? count : kReadLimit;
  std::memset(reply, 0, kBufferSize);
  if (bytes && kept)
    std::memcpy(reply, bytes, kept);
  if (blankNuls)
    for (std::size_t i = 0; i < kept; ++i)
      if (reply[i] == 0)
        reply[i] = ' ';
  return bytes ? kept : 0;
}

bool CDigitalUHF2Comms::ReplyDone(const char* reply, bool orReady)
{
  return std::strstr(reply, "@00") != nullptr || (orReady && std::strstr(reply, "@01") != nullptr);
}

int CDigitalUHF2Comms::LeadingNumber(const char* reply)
{
  return std::atoi(reply);
}

bool CDigitalUHF2Comms::ParseChannelMap(const char* bytes, std::size_t count,
                                        std::vector<DigitalUHF2Channel>& map)
{
  if (!bytes || count == 0 || !Contains(bytes, count, "@00"))
    return false;
  std::vector<DigitalUHF2Channel> read;
  const char* end = bytes + count;
  for (const char* line = bytes; line < end;) {
    const char* lineEnd =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    if (!lineEnd)
      lineEnd = end;
    const char* first =
        static_cast<const char*>(std::memchr(line, ',', static_cast<std::size_t>(lineEnd - line)));
    if (first) {
      const char* second = static_cast<const char*>(
          std::memchr(first + 1, ',', static_cast<std::size_t>(lineEnd - first - 1)));
      // A broken line or a bandwidth that is no digit spoils the whole map.
      if (!second || first + 1 >= lineEnd || !std::isdigit(static_cast<unsigned char>(first[1])))
        return false;
      DigitalUHF2Channel channel;
      // A frequency without a number reads as 0; so does what the C library reads as no finite
      // number ("nan", "inf", beyond a double).
      const double frequency = std::strtod(Field(line, first).c_str(), nullptr);
      channel.frequency = std::isfinite(frequency) ? frequency : 0.0;
      channel.bandwidth = first[1] - '0';
      channel.maxPower = static_cast<unsigned>(std::strtoul(Field(second + 1, lineEnd).c_str(), nullptr, 10));
      read.push_back(channel);
    }
    line = lineEnd + 1;
  }
  map = std::move(read);
  return true;
}

// --- Writing and reading ---

void CDigitalUHF2Comms::Write(const char* text, std::size_t length)
{
  if (m_direct) {
    if (m_port == INVALID_HANDLE_VALUE)
      return;
    DWORD written = 0;
    WriteFile(m_port, text, static_cast<DWORD>(length), &written, nullptr);
  } else if (m_receiver) {
    m_receiver->PipeSend(m_sendPipe, reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
  }
}

std::size_t CDigitalUHF2Comms::ReadAnswer(char* bytes, std::size_t size, DWORD pipeTimeout)
{
  if (m_direct) {
    DWORD got = 0;
    if (m_port == INVALID_HANDLE_VALUE || !ReadFile(m_port, bytes, static_cast<DWORD>(size), &got, nullptr))
      return 0;
    return got;
  }
  if (!m_receiver)
    return 0;
  const int got = m_receiver->PipeReceive(m_receivePipe, reinterpret_cast<unsigned char*>(bytes),
                                          static_cast<int>(size), pipeTimeout);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t CDigitalUHF2Comms::Exchange(const char* text, std::size_t pipeLimit, DWORD directWait,
                                        DWORD pipeTimeout)
{
  std::snprintf(m_command, sizeof m_command, "%s", text);
  const std::size_t length = std::strlen(m_command);
  char bytes[kBufferSize] = {};
  std::size_t got = 0;
  if (m_direct) {
    Write(m_command, length);
    Pause(directWait);
    got = ReadAnswer(bytes, kReadLimit, 0);
  } else if (m_receiver) {
    const int n = m_receiver->PipeSendAndReceive(
        m_sendPipe, m_receivePipe, reinterpret_cast<const unsigned char*>(m_command),
        static_cast<int>(length), reinterpret_cast<unsigned char*>(bytes),
        static_cast<int>(pipeLimit < kReadLimit ? pipeLimit : kReadLimit), pipeTimeout);
    got = n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  return StoreReply(bytes, got, m_reply, false);
}

bool CDigitalUHF2Comms::EnterCommandMode()
{
  Pause(m_waits.CommandModeStart);
  for (int pass = 0; pass < kCommandModePasses; ++pass) {
    for (int i = 0; i < kEscapesPerPass; ++i) {
      Pause(m_waits.CommandModeGap);
      Write(kEscape, 4);
    }
    char bytes[kBufferSize] = {};
    const std::size_t got = ReadAnswer(bytes, kReadLimit, m_waits.CommandModeReply);
    StoreReply(bytes, got, m_reply, true);
    if (got && ReplyDone(m_reply, true))
      return true;
  }
  return false;
}

bool CDigitalUHF2Comms::EnterDataMode()
{
  Pause(m_waits.DataModeGuard);
  Write(kDataMode, sizeof kDataMode - 1);
  Pause(m_waits.DataModeGuard);
  return true;
}

bool CDigitalUHF2Comms::SetValue(const char* name, int value)
{
  char text[kBufferSize];
  std::snprintf(text, sizeof text, "%s %i\r\n", name, value);
  return Exchange(text, kSetReplyLimit, m_waits.AfterWrite, m_waits.PipeReply) > 0 && ReplyDone(m_reply);
}

bool CDigitalUHF2Comms::QueryValue(const char* name, char* out)
{
  char text[kBufferSize];
  std::snprintf(text, sizeof text, "%s\r\n", name);
  if (Exchange(text, kQueryReplyLimit, m_waits.AfterWrite, m_waits.PipeReply) == 0)
    return false;
  bool blank = true;
  for (const char* c = m_reply; *c && blank; ++c)
    blank = std::isspace(static_cast<unsigned char>(*c)) != 0;
  if (blank)
    return false;
  if (out)
    std::memcpy(out, m_reply, kBufferSize);
  return true;
}

bool CDigitalUHF2Comms::SaveSettings()
{
  std::memset(m_reply, 0, sizeof m_reply);
  std::snprintf(m_command, sizeof m_command, "SAVE\r\n");
  Write(m_command, std::strlen(m_command));
  for (int poll = 0; poll < kSavePolls; ++poll) {
    Pause(m_waits.SavePoll);
    char bytes[kBufferSize] = {};
    const std::size_t got = ReadAnswer(bytes, kReadLimit, m_waits.SaveRead);
    if (got) {
      StoreReply(bytes, got, m_reply, false);
      return ReplyDone(m_reply);
    }
  }
  return false;
}

void CDigitalUHF2Comms::SendKeepAlive()
{
  if (m_direct)
    Exchange("AT", kReadLimit, m_waits.KeepAliveWait, 0);
  else
    Exchange("AT\r\n", kReadLimit, 0, m_waits.KeepAliveReply);
}

bool CDigitalUHF2Comms::SendCommandCheckOK(const char* text)
{
  std::snprintf(m_command, sizeof m_command, "%s", text ? text : "");
  char bytes[kBufferSize] = {};
  std::size_t got = 0;
  if (m_direct) {
    Write(m_command, std::strlen(m_command));
    Pause(m_waits.KeepAliveWait);
    got = ReadAnswer(bytes, kReadLimit, 0);
  } else {
    Pause(m_waits.KeepAliveWait);
    Write(m_command, std::strlen(m_command));
    Pause(m_waits.KeepAliveWait);
    got = ReadAnswer(bytes, kReadLimit, m_waits.PipeReply);
  }
  return StoreReply(bytes, got, m_reply, false) > 0 && ReplyDone(m_reply);
}

// --- Named parameters ---

bool CDigitalUHF2Comms::Query(const char* name, int& value)
{
  char reply[kBufferSize] = {};
  if (!QueryValue(name, reply))
    return false;
  value = LeadingNumber(reply);
  return true;
}

bool CDigitalUHF2Comms::SetPower(int mW)
{
  return SetValue("LINK PWRW", mW);
}

bool CDigitalUHF2Comms::GetPower(int& mW)
{
  int value = 0;
  if (!Query("LINK PWRW", value))
    return false;
  switch (value) {
  case 10:
  case 20:
  case 50:
  case 100:
  case 200:
  case 500:
  case 1000:
    mW = value;
    break;
  default:
    mW = 0; // a power the dialog does not list
  }
  return true;
}

bool CDigitalUHF2Comms::SetPortRate(int code)
{
  return SetValue("MPORT RATE", code);
}
bool CDigitalUHF2Comms::GetPortRate(int& code)
{
  return Query("MPORT RATE", code);
}
bool CDigitalUHF2Comms::SetModulation(int code)
{
  return SetValue("LINK MOD", code);
}
bool CDigitalUHF2Comms::GetModulation(int& code)
{
  return Query("LINK MOD", code);
}
bool CDigitalUHF2Comms::SetProtocol(int code)
{
  return SetValue("LINK PROT", code);
}
bool CDigitalUHF2Comms::GetProtocol(int& code)
{
  return Query("LINK PROT", code);
}
bool CDigitalUHF2Comms::SetFEC(int code)
{
  return SetValue("LINK FEC", code);
}
bool CDigitalUHF2Comms::GetFEC(int& code)
{
  return Query("LINK FEC", code);
}
bool CDigitalUHF2Comms::SetScrambling(BYTE value)
{
  return SetValue("LINK SCRAM", value);
}
bool CDigitalUHF2Comms::SetChannelSpacing(BYTE value)
{
  return SetValue("LINK SPACE", value);
}

bool CDigitalUHF2Comms::GetScrambling(BYTE& value)
{
  int read = 0;
  if (!Query("LINK SCRAM", read))
    return false;
  value = static_cast<BYTE>(read);
  return true;
}

bool CDigitalUHF2Comms::GetChannelSpacing(BYTE& value)
{
  int read = 0;
  if (!Query("LINK SPACE", read))
    return false;
  value = static_cast<BYTE>(read);
  return true;
}

bool CDigitalUHF2Comms::SetChannel(int index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_channels.size())
    return false;
  return SetValue("LINK UCHAN", index);
}

bool CDigitalUHF2Comms::GetChannel(int& index)
{
  int read = 0;
  if (!Query("LINK UCHAN", read) || read < 0 || static_cast<std::size_t>(read) >= m_channels.size())
    return false;
  index = read;
  return true;
}

// --- Port rate ---

int CDigitalUHF2Comms::PortRateCode(DWORD baud)
{
  return radio_link::SerialRateCode(baud);
}

bool CDigitalUHF2Comms::SetPortBaud(DWORD baud)
{
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (m_port == INVALID_HANDLE_VALUE || !GetCommState(m_port, &dcb))
    return false;
  dcb.BaudRate = baud;
  return SetCommState(m_port, &dcb) != FALSE;
}

bool CDigitalUHF2Comms::ApplyPortRate()
{
  if (m_targetBaud == m_currentBaud)
    return true;
  const int code = PortRateCode(m_targetBaud);
  // The radio has no code for this rate: nothing is sent and both sides keep the rate they run.
  if (code < 0)
    return false;
  SetPortRate(code);
  if (m_direct) {
    SetPortBaud(m_targetBaud);
  } else {
    ClosePipes();
    OpenPipes(m_targetBaud);
  }
  return true;
}

// --- Connection ---

bool CDigitalUHF2Comms::OpenPipes(DWORD baud)
{
  const char* radioPort = m_radio ? CGNSSRadio::ReceiverPortName(m_radio->GNSSPort()) : nullptr;
  const std::string own = m_receiver ? m_receiver->Port() : std::string();
  if (!radioPort || own.empty())
    return false;
  m_receivePipe = m_receiver->PipeOpen(radioPort, own.c_str(), baud, 0, 8, 0);
  if (m_receivePipe == -1)
    return false;
  m_sendPipe = m_receiver->PipeOpen(own.c_str(), radioPort, baud, 0, 8, 0);
  if (m_sendPipe != -1)
    return true;
  // Left open, the pipe from the radio would keep its port echoing to the receiver's own.
  m_receiver->PipeClose(m_receivePipe);
  m_receivePipe = -1;
  return false;
}

void CDigitalUHF2Comms::ClosePipes()
{
  if (!m_receiver)
    return;
  m_receiver->PipeClose(m_sendPipe);
  m_receiver->PipeClose(m_receivePipe);
}

int CDigitalUHF2Comms::Finish(CProgressCtrl* progress, bool found, DWORD baud)
{
  if (progress) {
    progress->SetPos(100);
    progress->RedrawWindow();
    Pause(m_waits.SearchEnd);
  }
  if (!found)
    return 0;
  GetChannelMap();
  m_currentBaud = baud;
  m_commandMode = true;
  return 1;
}

int CDigitalUHF2Comms::Search(CProgressCtrl* progress, const std::function<bool(DWORD)>& switchRate,
                              DWORD initial)
{
  if (EnterCommandMode())
    return Finish(progress, true, initial);
  if (progress)
    progress->SetPos(kSearchStartPosition);
  const auto& rates = m_radio->BaudTypes();
  int place = 0;
  for (auto it = rates.begin(); it != rates.end(); ++it, ++place) {
    const DWORD baud = it->first;
    if (baud == initial)
      continue;
    Notify(baud);
    if (progress)
      progress->SetPos(place * 100 / static_cast<int>(rates.size()));
    if (!switchRate(baud))
      return Finish(progress, false, 0);
    if (EnterCommandMode())
      return Finish(progress, true, baud);
  }
  return Finish(progress, false, 0);
}

int CDigitalUHF2Comms::SoftConnect(CProgressCtrl* progress)
{
  if (!m_radio)
    return 0;
  if (m_direct) {
    m_port = CreateFileW(m_portName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_port == INVALID_HANDLE_VALUE)
      return 0;
    const DWORD initial = m_currentBaud;
    radio_serial::PrepareRadioLine(m_port, initial, RTS_CONTROL_ENABLE, m_waits.ReadInterval,
                                   m_waits.ReadPerByte, m_waits.ReadPerCall);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (GetCommState(m_port, &dcb)) {
      dcb.fDtrControl = DTR_CONTROL_ENABLE;
      SetCommState(m_port, &dcb);
    }
    Notify(initial);
    return Search(
        progress,
        [this](DWORD baud) {
          SetPortBaud(baud);
          return true;
        },
        initial);
  }
  if (!m_receiver || !m_receiver->CommsConnected())
    return 0;
  // Through the receiver the radio's port runs at the record's rate, and goes back to it.
  const DWORD initial = m_radio->GNSSBaudRate();
  m_targetBaud = initial;
  if (!OpenPipes(initial))
    return 0;
  Notify(initial);
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(kSearchStartPosition);
  }
  return Search(
      progress,
      [this](DWORD baud) {
        ClosePipes();
        if (OpenPipes(baud))
          return true;
        ClosePipes();
        return false;
      },
      initial);
}

int CDigitalUHF2Comms::GetChannelMap()
{
  std::vector<char> reply(kMapBufferSize, 0);
  const std::size_t room = kMapBufferSize - 1;
  for (int attempt = 0; attempt < kMapAttempts; ++attempt) {
    int previousSum = 0;
    std::size_t length = 0;
    for (int request = 0; request < kMapRequests; ++request) {
      std::fill(reply.begin(), reply.end(), 0);
      std::snprintf(m_command, sizeof m_command, "LINK MAP\r\n");
      Write(m_command, std::strlen(m_command));
      Pause(m_waits.MapWait);
      length = 0;
      if (m_direct) {
        length = ReadAnswer(reply.data(), room, 0);
      } else {
        // Chunks of 100 bytes while each comes full.
        for (;;) {
          const std::size_t want = room - length < kBufferSize ? room - length : kBufferSize;
          if (want == 0)
            break;
          const std::size_t got = ReadAnswer(reply.data() + length, want, m_waits.MapRead);
          length += got;
          if (got != kBufferSize)
            break;
        }
      }
      int sum = 0;
      for (std::size_t i = 0; i < length; ++i)
        sum += static_cast<signed char>(reply[i]);
      if (sum == previousSum)
        break;
      previousSum = sum;
    }
    for (std::size_t i = 0; i < length; ++i)
      if (reply[i] == 0)
        reply[i] = ' ';
    std::vector<DigitalUHF2Channel> map;
    if (length && ParseChannelMap(reply.data(), length, map)) {
      m_channels = std::move(map);
      return 1;
    }
    // A map that answered but could not be read leaves no channel to choose.
    if (length && Contains(reply.data(), length, "@00"))
      m_channels.clear();
  }
  return 0;
}

void CDigitalUHF2Comms::CloseRadioPort()
{
  if (m_commandMode) {
    EnterDataMode();
    m_commandMode = false;
  }
  if (m_direct) {
    if (m_port != INVALID_HANDLE_VALUE)
      CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
  } else {
    ClosePipes();
  }
}
