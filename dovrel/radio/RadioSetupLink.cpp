// The radio set-up link: connection, baud search, exchanges and close.
#include "dovrel/radio/RadioSetupLink.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioReceiverCalls.h"
#include "dovrel/radio/RadioSerialLine.h"
#include "platform/base/File.h"
#include "platform/mfc/Controls.h"
#include "platform/net/Serial.h"

#include <cstring>

namespace rr = radio_receiver;

namespace {
constexpr int kSearchStartPosition = 15;
} // namespace

// Receiver and radio are kept as bare pointers and not deleted here, so they must outlive the
// link. Without a radio the rate is 0 and SoftConnect fails at once.
CRadioSetupLink::CRadioSetupLink(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : m_receiver(receiver), m_radio(radio), m_notify(notify), m_port(INVALID_HANDLE_VALUE)
{
  m_currentBaud = m_initialBaud = radio ? radio->GNSSBaudRate() : 0;
}

// Stores the name only; the port is opened in SearchDirect, so a wrong name shows up as a failed
// SoftConnect.
CRadioSetupLink::CRadioSetupLink(const CString& portName, CGNSSRadio* radio, CWnd* notify)
    : m_radio(radio), m_notify(notify), m_direct(true), m_portName(portName), m_port(INVALID_HANDLE_VALUE)
{
  m_currentBaud = m_initialBaud = radio ? radio->GNSSBaudRate() : 0;
}

// Closes neither port nor pipes. By now the dialect's part is gone and LeaveCommandMode would no
// longer reach it, so the owner calls CommsClose first.
CRadioSetupLink::~CRadioSetupLink() = default;

void radio_link::Pause(const std::function<void(DWORD)>& pause, DWORD ms)
{
  if (pause)
    pause(ms);
  else
    Sleep(ms);
}

// The window gets the rate by SendMessage, which returns once the message is handled, so it can
// show the rate before the probe holds up the thread.
void radio_link::NotifyProgress(const std::function<void(DWORD)>& sink, CWnd* window, DWORD baud)
{
  if (sink)
    sink(baud);
  else if (window)
    window->SendMessage(kRadioConnectProgressMessage, baud, 0);
}

int radio_link::SerialRateCode(DWORD baud)
{
  switch (baud) {
  case 4800: return 3;
  case 9600: return 4;
  case 19200: return 6;
  case 38400: return 7;
  case 57600: return 8;
  case 115200: return 9;
  default: return -1;
  }
}

void CRadioSetupLink::Pause(DWORD ms) const
{
  radio_link::Pause(m_waits.Pause, ms);
}

void CRadioSetupLink::Notify(DWORD baud)
{
  radio_link::NotifyProgress(m_progressSink, m_notify, baud);
}

// Sends one text and keeps its reply in m_reply, cleared first so that no earlier reply is taken
// for this one. Success means that a reply came, not that the radio agreed; that test is
// ReplyAccepts.
int CRadioSetupLink::Exchange(const char* text)
{
  std::memset(m_reply, 0, sizeof(m_reply));
  // The text is cut to the command buffer, terminator included.
  std::snprintf(m_command, sizeof(m_command), "%s%s", text, Terminator());
  // With the terminator "\r\n", 98 characters of text leave room for the "\r" only, since 99
  // characters and the NUL fill the buffer. Commands must stay shorter for the terminator to go
  // out whole.
  const int length = static_cast<int>(std::strlen(m_command));
  if (m_direct) {
    if (m_port == INVALID_HANDLE_VALUE)
      return 0;
    DWORD written = 0;
    WriteFile(m_port, m_command, static_cast<DWORD>(length), &written, nullptr);
    Pause(m_waits.AfterWrite);
    char bytes[kBufferSize - 1];
    DWORD got = 0;
    // A read that times out still succeeds, with a count of 0; StoreReply turns both that and a
    // failed read into 0.
    if (!ReadFile(m_port, bytes, sizeof(bytes), &got, nullptr))
      got = 0;
    return StoreReply(bytes, got, m_reply);
  }
  if (!m_receiver)
    return 0;
  const rr::Answer answer = rr::PipeSendAndReceive(*m_receiver, m_sendPipe, m_receivePipe, m_command, length,
                                                   m_reply, kBufferSize - 1, m_waits.PipeReply);
  m_reply[kBufferSize - 1] = 0;
  // A reply that starts with a zero byte counts as none here, whereas in direct mode one byte of
  // any value is enough.
  return answer.Succeeded() && answer.value > 0 && m_reply[0] ? 1 : 0;
}

int CRadioSetupLink::StoreReply(const char* bytes, std::size_t count, char (&reply)[kBufferSize])
{
  const std::size_t kept = count < kBufferSize - 1 ? count : kBufferSize - 1;
  std::memset(reply, 0, kBufferSize);
  std::memcpy(reply, bytes, kept);
  return kept > 0 ? 1 : 0;
}

bool CRadioSetupLink::ReplyAccepts(const char* reply) { return std::strstr(reply, "OK") != nullptr; }

// The caller's buffer must hold kBufferSize bytes, as up to 99 characters and the NUL are copied.
// On failure it is left as it was. Any reply will do; "OK" is not looked for.
int CRadioSetupLink::QueryParam(const char* command, char* reply)
{
  if (!Exchange(command))
    return 0;
  std::strcpy(reply, m_reply);
  return 1;
}

// Command and value are joined with nothing between them, so a separator must be part of one of
// them.
int CRadioSetupLink::SetParam(const char* command, const char* value)
{
  char text[kBufferSize];
  std::snprintf(text, sizeof(text), "%s%s", command, value);
  if (!Exchange(text))
    return 0;
  return ReplyAccepts(m_reply) ? 1 : 0;
}

int CRadioSetupLink::SaveSettings() { return SetParam("SL**>", ""); }

// With the default waits, a silent radio in pass-through mode can hold the caller for about 5 x
// 4000 ms = 20 s.
int CRadioSetupLink::SendCommandModeText(const char* text)
{
  for (int attempt = 0; attempt < kCommandModeTries; ++attempt)
    if (Exchange(text) && ReplyAccepts(m_reply))
      return 1;
  return 0;
}

// Adds no terminator. In direct mode a partly written text counts as failure; in pass-through mode
// true means only that the bytes were handed to PipeSend.
bool CRadioSetupLink::WriteRaw(const char* bytes, int length)
{
  if (length <= 0)
    return true;
  if (m_direct) {
    if (m_port == INVALID_HANDLE_VALUE)
      return false;
    DWORD written = 0;
    return WriteFile(m_port, bytes, static_cast<DWORD>(length), &written, nullptr) && written == DWORD(length);
  }
  if (!m_receiver || m_sendPipe == -1)
    return false;
  m_receiver->PipeSend(m_sendPipe, reinterpret_cast<const unsigned char*>(bytes), length);
  return true;
}

// Adds no NUL, so the caller must go by the count. In direct mode timeoutMs has no effect.
int CRadioSetupLink::ReadRaw(char* bytes, int capacity, DWORD timeoutMs)
{
  if (capacity <= 0)
    return 0;
  if (m_direct) {
    DWORD got = 0;
    if (m_port == INVALID_HANDLE_VALUE || !ReadFile(m_port, bytes, static_cast<DWORD>(capacity), &got, nullptr))
      return 0;
    return static_cast<int>(got);
  }
  if (!m_receiver || m_receivePipe == -1)
    return 0;
  const int got = m_receiver->PipeReceive(m_receivePipe, reinterpret_cast<unsigned char*>(bytes), capacity, timeoutMs);
  return got > 0 ? (got < capacity ? got : capacity) : 0;
}

// Bypasses Exchange: no terminator is added, and Command() and Reply() still show the last
// exchange made there.
int CRadioSetupLink::SendReceiveRaw(const char* text, char* reply, int capacity)
{
  const int length = static_cast<int>(std::strlen(text));
  if (m_direct) {
    if (!WriteRaw(text, length))
      return 0;
    Pause(m_waits.AfterWrite);
    return ReadRaw(reply, capacity, 0);
  }
  if (!m_receiver)
    return 0;
  const rr::Answer answer = rr::PipeSendAndReceive(*m_receiver, m_sendPipe, m_receivePipe, text, length, reply,
                                                   capacity, m_waits.PipeReply);
  if (!answer.Succeeded() || answer.value <= 0)
    return 0;
  return answer.value < capacity ? answer.value : capacity;
}

void CRadioSetupLink::MoveLineRate(DWORD baud)
{
  if (m_direct) {
    if (m_port != INVALID_HANDLE_VALUE)
      SetPortRate(baud);
    return;
  }
  // The old pair is closed first because OpenPipes overwrites both pipe numbers. CurrentBaudRate()
  // keeps the rate the search found.
  ClosePipes();
  OpenPipes(baud);
}

bool CRadioSetupLink::SetPortRate(DWORD baud)
{
  // The present settings are read first and only the rate is changed, so handshake and framing
  // stay as they were.
  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  if (!GetCommState(m_port, &dcb))
    return false;
  dcb.BaudRate = baud;
  return SetCommState(m_port, &dcb) != FALSE;
}

// Runs the whole search on the caller's thread. A search that finds no radio can leave the port or
// pipes open, so CommsClose is needed after a failure too.
int CRadioSetupLink::SoftConnect(CProgressCtrl* progress)
{
  return m_direct ? SearchDirect(progress) : SearchPipes(progress);
}

// Setting m_connected is what lets CommsClose send the dialect's leaving text later. The bar goes
// to 100 on failure as well, and is redrawn at once because the pause that follows blocks
// painting.
int CRadioSetupLink::Finish(CProgressCtrl* progress, bool found)
{
  if (progress) {
    progress->SetPos(100);
    progress->RedrawWindow();
    Pause(m_waits.SearchEnd);
  }
  if (found)
    m_connected = true;
  return found ? 1 : 0;
}

int CRadioSetupLink::SearchDirect(CProgressCtrl* progress)
{
  if (!m_radio)
    return 0;
  // Share mode 0 gives the link sole use of the port, so CommsClose must come between two
  // connects.
  m_port = CreateFileW(m_portName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (m_port == INVALID_HANDLE_VALUE)
    return 0;
  // The window hears of the first rate before the queues are set and purged.
  Notify(m_initialBaud);
  SearchStarts(m_initialBaud);
  radio_serial::PrepareRadioLine(m_port, m_initialBaud, m_directRts, m_waits.ReadInterval, m_waits.ReadPerByte,
                                 m_waits.ReadPerCall);
  if (m_directDtr) {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    GetCommState(m_port, &dcb);
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    SetCommState(m_port, &dcb);
  }
  // A rate the port refuses is still probed: the probe then finds no radio.
  return Search(progress, [this](DWORD baud) {
    SetPortRate(baud);
    return true;
  });
}

// Expects the line to stand at m_initialBaud already, so the first probe needs no switchRate.
// m_currentBaud changes only when a probe succeeds. Both callers have checked m_radio.
int CRadioSetupLink::Search(CProgressCtrl* progress, const std::function<bool(DWORD)>& switchRate)
{
  if (Probe()) {
    m_currentBaud = m_initialBaud;
    return Finish(progress, true);
  }
  if (progress)
    progress->SetPos(kSearchStartPosition);
  const auto& rates = m_radio->BaudTypes();
  int place = 0;
  for (auto it = rates.begin(); it != rates.end(); ++it, ++place) {
    const DWORD baud = it->first;
    if (baud == m_initialBaud)
      continue;
    Notify(baud);
    // The bar follows the place in the list, skipped rate included: with five rates, the third has
    // place 2 and shows 40.
    if (progress)
      progress->SetPos(place * 100 / static_cast<int>(rates.size()));
    if (!switchRate(baud))
      return Finish(progress, false);
    if (Probe()) {
      m_currentBaud = baud;
      return Finish(progress, true);
    }
  }
  return Finish(progress, false);
}

// Opens both pipes or leaves none of its own open. The receive pipe runs from the radio's port to
// the receiver's own port, the send pipe the other way.
bool CRadioSetupLink::OpenPipes(DWORD baud)
{
  const char* radioPort = CGNSSRadio::ReceiverPortName(m_radio->GNSSPort());
  const std::string own = rr::OwnPortName(*m_receiver);
  const char* ownPort = own.c_str();
  if (!radioPort || own.empty())
    return false;
  const rr::Answer receive = rr::PipeOpen(*m_receiver, radioPort, ownPort, baud, 0, 8, 0);
  if (!receive.offered || receive.value == -1)
    return false;
  m_receivePipe = receive.value;
  const rr::Answer send = rr::PipeOpen(*m_receiver, ownPort, radioPort, baud, 0, 8, 0);
  if (!send.offered || send.value == -1) {
    // Left open, the pipe from the radio would keep its port echoing to the receiver's own.
    rr::PipeClose(*m_receiver, m_receivePipe);
    m_receivePipe = -1;
    return false;
  }
  m_sendPipe = send.value;
  return true;
}

void CRadioSetupLink::ClosePipes()
{
  if (!m_receiver)
    return;
  if (m_sendPipe != -1)
    rr::PipeClose(*m_receiver, m_sendPipe);
  if (m_receivePipe != -1)
    rr::PipeClose(*m_receiver, m_receivePipe);
  // With both numbers back at -1, a second call closes nothing.
  m_sendPipe = m_receivePipe = -1;
}

int CRadioSetupLink::SearchPipes(CProgressCtrl* progress)
{
  if (!m_receiver || !m_radio || !m_receiver->CommsConnected())
    return 0;
  if (!OpenPipes(m_radio->GNSSBaudRate()))
    return 0;
  // The record's rate is read again here, so it replaces one given through StartRate before the
  // connect.
  m_initialBaud = m_radio->GNSSBaudRate();
  SearchStarts(m_initialBaud);
  Notify(m_initialBaud);
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(kSearchStartPosition);
  }
  // The pipes are reopened at each further rate; a pipe that does not open ends the search.
  return Search(progress, [this](DWORD baud) {
    ClosePipes();
    if (OpenPipes(baud))
      return true;
    ClosePipes();
    return false;
  });
}

void CRadioSetupLink::ClosePort()
{
  if (m_direct && m_port != INVALID_HANDLE_VALUE) {
    CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
  }
}

// LeaveCommandMode needs the line, so it runs before anything is closed, and only after a search
// that found the radio. Clearing the flag keeps a second call from sending it again.
void CRadioSetupLink::CommsClose()
{
  if (m_connected) {
    LeaveCommandMode();
    m_connected = false;
  }
  if (m_direct) {
    if (m_port != INVALID_HANDLE_VALUE)
      CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
  } else {
    ClosePipes();
  }
}
