// The text-command set-up channel: connection, baud search, queries, settings, save and close.
#include "dovrel/radio/RadioCommandChannel.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioSerialLine.h"
#include "dovrel/radio/RadioSetupLink.h"
#include "platform/base/File.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/Controls.h"
#include "platform/net/Serial.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSearchStartPosition = 15;
// 99 of the 100 buffer bytes, so the zero-filled buffer keeps a terminator after a full read.
constexpr int kDirectReadLimit = CRadioCommandChannel::kBufferSize - 1;
// Through the receiver a query waits for at most 20 bytes, a setting for 5.
constexpr int kQueryPipeLimit = 20;
// SetParam looks for "@00", so the mark must lie within these five bytes.
constexpr int kSetPipeLimit = 5;

} // namespace

// Opens nothing yet; both pipe ids stay -1, which Write and Read take as closed, until
// SoftConnect.
CRadioCommandChannel::CRadioCommandChannel(CWnd* owner, CGPS* receiver, CGNSSRadio* radio)
    : m_receiver(receiver), m_radio(radio), m_owner(owner), m_port(INVALID_HANDLE_VALUE)
{
}

CRadioCommandChannel::CRadioCommandChannel(const CString& portName, CGNSSRadio* radio, CWnd* owner)
    : m_radio(radio), m_owner(owner), m_direct(true), m_portName(portName), m_port(INVALID_HANDLE_VALUE)
{
}

// CommsClose has to come before destruction when the radio is in command mode: leaving that mode
// needs DataModeSequence, which is pure virtual here and no longer reaches the dialect's override
// once this destructor runs.
CRadioCommandChannel::~CRadioCommandChannel()
{
  // The port and the pipes never outlive the channel; the radio is left as it is.
  if (m_direct && m_port != INVALID_HANDLE_VALUE)
    CloseHandle(m_port);
  m_port = INVALID_HANDLE_VALUE;
}

void CRadioCommandChannel::Pause(DWORD ms) const
{
  radio_link::Pause(m_waits.Pause, ms);
}

void CRadioCommandChannel::Notify(DWORD baud)
{
  radio_link::NotifyProgress(m_progressSink, m_owner, baud);
}

int CRadioCommandChannel::BaudRateCode(DWORD baudRate)
{
  return radio_link::SerialRateCode(baudRate);
}

// atoi skips leading blanks and stops at the first non-digit: "12 dB" gives 12, while "@01" and
// null give 0.
int CRadioCommandChannel::ReplyValue(const char* reply)
{
  return reply ? std::atoi(reply) : 0;
}

bool CRadioCommandChannel::ReplyHasValue(const char* reply)
{
  if (!reply)
    return false;
  for (const char* c = reply; *c; ++c)
    if (!std::isspace(static_cast<unsigned char>(*c)))
      return true;
  return false;
}

// For a 100-byte `reply`, 150 bytes read are cut to 99 and the rest is dropped. Without
// `blankNuls` an embedded NUL stays, and string functions see only the text before it.
std::size_t CRadioCommandChannel::StoreReply(const char* bytes, std::size_t count, char* reply,
                                             std::size_t size, bool blankNuls)
{
  if (size == 0)
    return 0;
  const std::size_t kept = count < size - 1 ? count : size - 1;
  std::memset(reply, 0, size);
  if (kept > 0)
    std::memcpy(reply, bytes, kept);
  if (blankNuls)
    for (std::size_t i = 0; i < kept; ++i)
      if (reply[i] == 0)
        reply[i] = ' ';
  return kept;
}

// --- Bytes ---

void CRadioCommandChannel::Write(const char* bytes, std::size_t count)
{
  if (count == 0)
    return;
  if (m_direct) {
    if (m_port == INVALID_HANDLE_VALUE)
      return;
    DWORD written = 0;
    WriteFile(m_port, bytes, static_cast<DWORD>(count), &written, nullptr);
    return;
  }
  // A closed pipe is -1, so a write after ClosePipes is dropped silently.
  if (m_receiver && m_toRadio != -1)
    m_receiver->PipeSend(m_toRadio, reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(count));
}

void CRadioCommandChannel::Write(const char* text)
{
  Write(text, std::strlen(text));
}

// Returns 0 alike for silence, a failed read and a closed line; callers cannot tell them apart.
// `pipeTimeout` has no effect on a direct port, whose time-outs SoftConnect sets up.
std::size_t CRadioCommandChannel::Read(char* buffer, std::size_t size, DWORD pipeTimeout)
{
  if (size == 0)
    return 0;
  if (m_direct) {
    if (m_port == INVALID_HANDLE_VALUE)
      return 0;
    DWORD got = 0;
    if (!ReadFile(m_port, buffer, static_cast<DWORD>(size), &got, nullptr))
      return 0;
    return got <= size ? got : size;
  }
  if (!m_receiver || m_fromRadio == -1)
    return 0;
  const int got = m_receiver->PipeReceive(m_fromRadio, reinterpret_cast<unsigned char*>(buffer),
                                          static_cast<int>(size), pipeTimeout);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t CRadioCommandChannel::GuardedExchange(const char* text, char* buffer, std::size_t size,
                                                  DWORD before, DWORD after, DWORD pipeTimeout)
{
  // Clearing first terminates a reply shorter than `size`; a full one has no terminator, so go by
  // the returned count.
  std::memset(buffer, 0, size);
  if (!m_direct)
    Pause(before);
  Write(text);
  Pause(after);
  return Read(buffer, size, pipeTimeout);
}

std::size_t CRadioCommandChannel::PipeExchange(const char* bytes, std::size_t count, char* buffer,
                                               std::size_t size, DWORD timeout)
{
  if (!m_receiver || m_toRadio == -1 || m_fromRadio == -1 || size == 0)
    return 0;
  const int got = m_receiver->PipeSendAndReceive(
      m_toRadio, m_fromRadio, reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(count),
      reinterpret_cast<unsigned char*>(buffer), static_cast<int>(size), timeout);
  // Tested before the cast, since a negative result would turn into a huge size.
  if (got <= 0)
    return 0;
  // A receiver that reports more than it was given room for is held to the room.
  return static_cast<std::size_t>(got) <= size ? static_cast<std::size_t>(got) : size;
}

// Expects m_command to be formatted already and replaces m_reply each time, leaving it empty when
// nothing arrives, so no older reply can pass for the new one.
std::size_t CRadioCommandChannel::Exchange(int pipeLimit)
{
  const std::size_t length = std::strlen(m_command);
  char bytes[kBufferSize] = {};
  std::size_t got = 0;
  if (m_direct) {
    Write(m_command, length);
    Pause(m_waits.AfterWrite);
    got = Read(bytes, kDirectReadLimit, 0);
  } else {
    got = PipeExchange(m_command, length, bytes, static_cast<std::size_t>(pipeLimit), m_waits.PipeReply);
  }
  return StoreReply(bytes, got, m_reply, sizeof(m_reply), false);
}

// --- Commands ---

const char* CRadioCommandChannel::SetFormat(const char*) const
{
  // SetParam passes the command text and then an int, so an override's format must take exactly
  // these two in that order.
  return "%s %i\r\n";
}

int CRadioCommandChannel::QueryParam(const char* command, std::string& reply)
{
  std::snprintf(m_command, sizeof(m_command), "%s\r\n", command);
  // A blank reply such as "\r\n" counts as failure, and `reply` is then left untouched.
  if (Exchange(kQueryPipeLimit) == 0 || !ReplyHasValue(m_reply))
    return 0;
  reply = m_reply;
  return 1;
}

int CRadioCommandChannel::QueryValue(const char* command, int& value)
{
  std::string reply;
  if (!QueryParam(command, reply))
    return 0;
  // Text without a number still succeeds, with 0; the overload with `accepted` can refuse such a
  // value.
  value = ReplyValue(reply.c_str());
  return 1;
}

int CRadioCommandChannel::QueryValue(const char* command, int& value, bool (*accepted)(int))
{
  int read = 0;
  if (!QueryValue(command, read) || !accepted(read))
    return 0;
  value = read;
  return 1;
}

bool CRadioCommandChannel::ReplyHolds(const char* bytes, std::size_t count, const char* mark)
{
  // Copying by count needs no terminator and keeps what follows an embedded NUL within the search.
  std::string reply(bytes, count);
  for (char& c : reply)
    if (c == 0)
      c = ' ';
  return reply.find(mark) != std::string::npos;
}

int CRadioCommandChannel::SetParam(const char* command, int value)
{
  std::snprintf(m_command, sizeof(m_command), SetFormat(command), command, value);
  if (Exchange(kSetPipeLimit) == 0)
    return 0;
  return std::strstr(m_reply, "@00") ? 1 : 0;
}

int CRadioCommandChannel::SaveSettings()
{
  std::memset(m_reply, 0, sizeof(m_reply));
  Write("SAVE\r\n");
  // The first read that brings bytes decides, even without "@00". With the default waits a silent
  // radio costs ten pauses of 1500 ms, 15 s in all, plus the time of the reads themselves.
  for (int poll = 0; poll < m_waits.SaveReads; ++poll) {
    Pause(m_waits.SavePoll);
    char bytes[kBufferSize] = {};
    const std::size_t got = Read(bytes, kDirectReadLimit, m_waits.SavePipeRead);
    if (got > 0) {
      StoreReply(bytes, got, m_reply, sizeof(m_reply), false);
      return std::strstr(m_reply, "@00") ? 1 : 0;
    }
  }
  return 0;
}

void CRadioCommandChannel::KeepAlive()
{
  Write("\r\n");
}

void CRadioCommandChannel::LeaveCommandMode()
{
  Pause(m_waits.DataModeGuard);
  Write(DataModeSequence());
  Pause(m_waits.DataModeGuard);
}

// --- Rates and connection ---

bool CRadioCommandChannel::SetPortRate(DWORD baud)
{
  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  // Starting from the current state changes the rate alone and keeps the other line settings, DTR
  // included.
  if (!GetCommState(m_port, &dcb))
    return false;
  dcb.BaudRate = baud;
  return SetCommState(m_port, &dcb) != FALSE;
}

// On false the pipe from the radio may already be open; ClosePipes copes with one open pipe, so
// SoftConnect calls it after a failure.
bool CRadioCommandChannel::OpenPipes(DWORD baud)
{
  const char* radioPort = CGNSSRadio::ReceiverPortName(m_radio->GNSSPort());
  const std::string own = m_receiver->Port();
  if (!radioPort || !*radioPort || own.empty())
    return false;
  m_fromRadio = m_receiver->PipeOpen(radioPort, own.c_str(), baud, 0, 8, 0);
  if (m_fromRadio == -1)
    return false;
  m_toRadio = m_receiver->PipeOpen(own.c_str(), radioPort, baud, 0, 8, 0);
  return m_toRadio != -1;
}

void CRadioCommandChannel::ClosePipes()
{
  if (!m_receiver)
    return;
  // The pipe to the radio goes first.
  if (m_toRadio != -1)
    m_receiver->PipeClose(m_toRadio);
  if (m_fromRadio != -1)
    m_receiver->PipeClose(m_fromRadio);
  m_toRadio = m_fromRadio = -1;
}

int CRadioCommandChannel::Connected(DWORD baud, CProgressCtrl* progress)
{
  m_radioBaud = baud;
  m_commandMode = true;
  OnCommandMode();
  if (progress) {
    progress->SetPos(100);
    progress->RedrawWindow();
    Pause(m_waits.SearchEnd);
  }
  return 1;
}

int CRadioCommandChannel::SoftConnect(CProgressCtrl* progress)
{
  if (!m_radio)
    return 0;
  if (m_direct) {
    m_port = CreateFileW(m_portName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (m_port == INVALID_HANDLE_VALUE)
      return 0;
    radio_serial::PrepareRadioLine(m_port, m_portBaud, RTS_CONTROL_ENABLE, m_waits.ReadInterval,
                                   m_waits.ReadPerByte, m_waits.ReadPerCall);
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (GetCommState(m_port, &dcb)) {
      dcb.fDtrControl = DTR_CONTROL_ENABLE;
      SetCommState(m_port, &dcb);
    }
    Notify(m_portBaud);
  } else {
    if (!m_receiver || !m_receiver->CommsConnected())
      return 0;
    if (!OpenPipes(m_radio->GNSSBaudRate())) {
      ClosePipes();
      return 0;
    }
    // The receiver port's rate becomes the target that SetBaudRate later brings the radio to.
    m_portBaud = m_radio->GNSSBaudRate();
    Notify(m_portBaud);
    if (progress) {
      progress->SetRange(0, 100);
      progress->SetPos(kSearchStartPosition);
    }
  }
  if (EnterCommandMode())
    return Connected(m_portBaud, progress);

  // The search: every other offered rate, ascending; the port or pipes stay at the last tried.
  if (progress)
    progress->SetPos(kSearchStartPosition);
  bool found = false;
  const auto& rates = m_radio->BaudTypes();
  int place = 0;
  for (auto it = rates.begin(); it != rates.end() && !found; ++it, ++place) {
    const DWORD baud = it->first;
    if (baud == m_portBaud)
      continue;
    Notify(baud);
    // The third of five rates shows 2 * 100 / 5 = 40; the skipped rate keeps its place in the
    // count.
    if (progress)
      progress->SetPos(place * 100 / static_cast<int>(rates.size()));
    if (m_direct) {
      SetPortRate(baud);
    } else {
      // The rate is given to PipeOpen, so a new rate takes new pipes.
      ClosePipes();
      if (!OpenPipes(baud)) {
        ClosePipes();
        break;
      }
    }
    if (EnterCommandMode()) {
      // m_portBaud keeps the first-tried rate: with 38400 there and the radio found at 9600,
      // SetBaudRate sends the code for 38400.
      m_radioBaud = baud;
      m_commandMode = true;
      OnCommandMode();
      found = true;
    }
  }
  if (progress) {
    progress->SetPos(100);
    progress->RedrawWindow();
    Pause(m_waits.SearchEnd);
  }
  // After a failed search the line stays open until CommsClose, which sends no data-mode text
  // because m_commandMode is still false.
  return found ? 1 : 0;
}

int CRadioCommandChannel::SetBaudRate()
{
  if (m_radioBaud == m_portBaud)
    return 1;
  // A rate the radio has no code for is not sent: the radio and this side stay where they are.
  const int code = BaudRateCode(m_portBaud);
  if (code < 0)
    return 0;
  // Goes out at the radio's present rate, so it must precede the change on this side.
  SetParam("MPORT RATE", code);
  if (m_direct) {
    SetPortRate(m_portBaud);
  } else {
    ClosePipes();
    OpenPipes(m_portBaud);
  }
  return 1;
}

void CRadioCommandChannel::CommsClose()
{
  if (m_commandMode) {
    // Must precede closing, as the sequence travels over the port or pipe; clearing the flag keeps
    // a second call from repeating it.
    LeaveCommandMode();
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
