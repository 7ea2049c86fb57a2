#include "dovrel/comms/KorvelmMCServer.h"

#include "dovrel/comms/SerialComms.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTime.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kDriverQueue = 4096;
constexpr DWORD kModemRate = 38400;
constexpr int kStations = 10;
constexpr int kSendAttempts = 5;
constexpr size_t kReplyWindow = 4;
constexpr size_t kReplyHeader = 3;
// A channel line: "RXT", two characters, the channel digit, then the payload.
constexpr std::string_view kChannelMark = "RXT";
constexpr size_t kChannelAt = 5;

Clock::time_point After(DWORD milliseconds)
{
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

DWORD Left(Clock::time_point end)
{
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

std::string StationCommand(int station, const char* body)
{
  char number[4];
  std::snprintf(number, sizeof number, "%03d", station);
  return std::string("@TXT") + number + body + "\x03\r\n";
}

} // namespace

CKorvelmMCServer::CKorvelmMCServer(const XMLComms& settings) : m_comPort(settings.ComPortNum) {}

CKorvelmMCServer::~CKorvelmMCServer()
{
  CommsClose();
}

bool CKorvelmMCServer::CommsOpen(bool& resetDone)
{
  if (m_opening || m_open)
    return true;
  std::lock_guard lock(m_closeLock);
  if (m_open)
    return true;
  Shut();
  m_opening = true;
  // A failed open clears its flag, so a later open tries again instead of reporting success.
  if (!OpenPort() || !Initialise(resetDone)) {
    m_opening = false;
    return false;
  }
  if (!m_readThread.joinable()) {
    m_readThreadRunning = true;
    m_readThread = std::thread([this] { ReadThread(); });
  }
  m_open = true;
  m_opening = false;
  return true;
}

bool CKorvelmMCServer::OpenPort()
{
  wchar_t name[32];
  std::swprintf(name, 32, L"\\\\.\\COM%d", m_comPort);
  HANDLE port = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    RecordError();
    return false;
  }
  SetupComm(port, kDriverQueue, kDriverQueue);
  PurgeComm(port, PURGE_TXCLEAR | PURGE_RXCLEAR);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(port, &dcb);
  dcb.BaudRate = kModemRate;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = 1;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = 0;
  SetCommState(port, &dcb);
  SetCommTimeouts(port, &m_timeOuts);
  std::lock_guard lock(m_portLock);
  m_port = port;
  return true;
}

// The modem's start-up: registers, reset, the ten stations' addresses, then the reset and the
// radio off and on again, each of those acknowledged.
bool CKorvelmMCServer::Initialise(bool& resetDone)
{
  const DWORD longPause = m_waits.McInitLongPause;
  const DWORD shortPause = m_waits.McInitShortPause;
  resetDone = true;
  Sleep(longPause);
  WritePort("@REG18:84H\r\n");
  Sleep(shortPause);
  WritePort("@RST\r\n");
  Sleep(longPause);
  WritePort("@RON\r\n");
  for (int station = 1; station <= kStations; ++station) {
    Sleep(shortPause);
    WritePort(StationCommand(station, "C4A0006"));
    Sleep(shortPause);
    WritePort(StationCommand(station, "T30087"));
  }
  Sleep(shortPause);
  WritePort("@ROF\r\n");
  Sleep(shortPause);
  WritePort("@BCL\r\n");
  Sleep(m_waits.McInitPurgePause);
  PurgePort(PURGE_TXCLEAR | PURGE_RXCLEAR);
  if (!SendAcknowledged("@RST\r\n"))
    return false;
  Sleep(longPause);
  resetDone = false;
  return SendAcknowledged("@ROF\r\n") && SendAcknowledged("@RON\r\n");
}

bool CKorvelmMCServer::SendAcknowledged(std::string_view text)
{
  for (int attempt = 0; attempt < kSendAttempts; ++attempt)
    if (WritePort(text))
      return AwaitAcknowledgement();
  return false;
}

// Reads the reply four bytes at a time: "P1" asks to read on, otherwise "P0" acknowledges. The
// wait ends at the reply limit on the clock or once silent reads have stood for it.
bool CKorvelmMCServer::AwaitAcknowledgement()
{
  const Clock::time_point end = After(m_waits.McReplyLimit);
  unsigned char reply[kReplyWindow];
  size_t have = 0;
  DWORD silent = 0;
  while (Left(end) > 0 && silent < m_waits.McReplyLimit) {
    DWORD got = 0;
    const DWORD size = static_cast<DWORD>(kReplyWindow - have);
    if (!ReadPort(reply + have, size, &got))
      return false;
    if (got == 0)
      silent += SilentReadTime(size);
    have += got;
    if (have < kReplyWindow)
      continue;
    const std::string_view window(reinterpret_cast<const char*>(reply), have);
    if (window.find("P1") == std::string_view::npos)
      return window.find("P0") != std::string_view::npos;
    have = 0;
  }
  return false;
}

DWORD CKorvelmMCServer::SilentReadTime(DWORD size) const
{
  return m_timeOuts.ReadTotalTimeoutMultiplier * size + m_timeOuts.ReadTotalTimeoutConstant;
}

bool CKorvelmMCServer::WritePort(std::string_view text)
{
  std::lock_guard lock(m_portLock);
  HANDLE port = m_port.load();
  DWORD written = 0;
  return port != INVALID_HANDLE_VALUE &&
         WriteFile(port, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
}

bool CKorvelmMCServer::ReadPort(unsigned char* buffer, DWORD size, DWORD* read)
{
  std::lock_guard lock(m_portLock);
  HANDLE port = m_port.load();
  return port != INVALID_HANDLE_VALUE && ReadFile(port, buffer, size, read, nullptr) != FALSE;
}

void CKorvelmMCServer::RecordError()
{
  const DWORD error = ::GetLastError();
  m_lastError = error;
  m_lastErrorStringID = error == ERROR_ACCESS_DENIED    ? IDS_COMM_PORT_IN_USE
                        : error == ERROR_FILE_NOT_FOUND ? IDS_COMM_PORT_MISSING
                                                        : IDS_COMM_PORT_ERROR;
}

bool CKorvelmMCServer::CommsClose()
{
  std::lock_guard lock(m_closeLock);
  Shut();
  return true;
}

// Joins the read thread, then closes the port it was reading.
void CKorvelmMCServer::Shut()
{
  m_readThreadRunning = false;
  if (m_readThread.joinable())
    m_readThread.join();
  std::lock_guard lock(m_portLock);
  HANDLE port = m_port.exchange(INVALID_HANDLE_VALUE);
  if (port != INVALID_HANDLE_VALUE && !CloseHandle(port))
    MessageBoxW(nullptr, L"closing com port failed", nullptr, MB_OK);
  m_open = false;
}

void CKorvelmMCServer::ReadThread()
{
  // A new read thread reads a new opening of the port: nothing of the last one is left.
  m_blockAt = m_blockEnd = 0;
  while (m_readThreadRunning) {
    bool read = false;
    try {
      read = ReadLine();
    } catch (...) {
      // A line that could not be queued is lost; the thread reads on.
    }
    if (!read)
      Sleep(m_waits.McIdlePause);
  }
}

// One read of the port into the empty block: what is waiting (up to the block), or else one
// byte within the port's time-outs. False when it brought nothing or failed.
bool CKorvelmMCServer::FillBlock(HANDLE port)
{
  m_blockAt = m_blockEnd = 0;
  COMSTAT stat{};
  DWORD errors = 0;
  const DWORD waiting = ClearCommError(port, &errors, &stat) ? stat.cbInQue : 0;
  const DWORD want = waiting == 0 ? 1 : std::min<DWORD>(waiting, static_cast<DWORD>(kReadBlock));
  DWORD got = 0;
  const bool ok = ReadFile(port, m_block, want, &got, nullptr) != FALSE;
  m_readThreadReads.fetch_add(1, std::memory_order_relaxed);
  if (!ok)
    return false;
  if (got == 0) {
    m_silentMs += SilentReadTime(want);
    return false;
  }
  m_blockEnd = std::min<size_t>(got, kReadBlock);
  return true;
}

size_t CKorvelmMCServer::LineSpan(const unsigned char* from, size_t count, size_t length, unsigned char last,
                                  bool& ended)
{
  ended = false;
  const size_t span = length < kLineLimit ? std::min(count, kLineLimit - length) : 0;
  for (size_t i = 0; i < span; ++i) {
    const unsigned char before = i > 0 ? from[i - 1] : last;
    if (from[i] == '\n' && before == '\r') {
      ended = true;
      return i + 1;
    }
  }
  return span;
}

// One line from the modem: up to CR LF, the line limit, or a read that brings nothing. The port
// is read in blocks; what follows a line's CR LF stays in the block for the next line.
bool CKorvelmMCServer::ReadLine()
{
  unsigned char line[kLineLimit];
  size_t length = 0;
  // Read without the port lock, which the writers need: the port is replaced only while no read
  // thread runs (Shut joins it first), and the platform's port serialises the transfers.
  HANDLE port = m_port.load();
  if (port == INVALID_HANDLE_VALUE)
    return false;
  bool ended = false;
  while (!ended && length < kLineLimit) {
    if (m_blockAt == m_blockEnd && !FillBlock(port))
      break;
    const unsigned char* from = m_block + m_blockAt;
    const size_t take =
        LineSpan(from, m_blockEnd - m_blockAt, length, length > 0 ? line[length - 1] : 0, ended);
    std::memcpy(line + length, from, take);
    length += take;
    m_blockAt += take;
  }
  if (length == 0)
    return false;
  DispatchLine(std::string_view(reinterpret_cast<const char*>(line), length));
  return true;
}

void CKorvelmMCServer::DispatchLine(std::string_view line)
{
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  if (line.size() > kChannelAt + 1 && line.starts_with(kChannelMark)) {
    const char digit = line[kChannelAt];
    if (digit >= '0' && digit <= '9') {
      std::lock_guard lock(m_channelLock);
      const auto queue = m_channels.find(digit - '0');
      if (queue != m_channels.end())
        Append(queue->second, bytes + kChannelAt + 1, line.size() - kChannelAt - 1);
      return;
    }
  }
  std::lock_guard lock(m_generalLock);
  Append(m_general, bytes, line.size());
}

size_t CKorvelmMCServer::GeneralQueueSize()
{
  std::lock_guard lock(m_generalLock);
  return m_general.size();
}

void CKorvelmMCServer::Append(Queue& queue, const unsigned char* bytes, size_t count)
{
  const size_t kept = std::min(count, kQueueLimit);
  queue.insert(queue.end(), bytes + (count - kept), bytes + count);
  if (queue.size() > kQueueLimit)
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - kQueueLimit));
}

DWORD CKorvelmMCServer::MoveOut(Queue& queue, unsigned char* buffer, DWORD size)
{
  const DWORD moved = static_cast<DWORD>(std::min<size_t>(size, queue.size()));
  std::copy_n(queue.begin(), moved, buffer);
  queue.erase(queue.begin(), queue.begin() + moved);
  return moved;
}

DWORD CKorvelmMCServer::ReadChannel(int channel, unsigned char* buffer, DWORD size, int timeOut)
{
  const Clock::time_point end = After(static_cast<DWORD>(std::max(timeOut, 0)));
  for (;;) {
    {
      std::lock_guard lock(m_channelLock);
      const auto queue = m_channels.find(channel);
      if (queue != m_channels.end() && !queue->second.empty())
        return MoveOut(queue->second, buffer, size);
    }
    const DWORD left = Left(end);
    if (left == 0)
      return 0;
    Sleep(std::min(left, m_waits.McChannelPollPause));
  }
}

DWORD CKorvelmMCServer::ReadAnyChannel(unsigned char* buffer, DWORD size, int& channel)
{
  std::lock_guard lock(m_channelLock);
  for (auto& [number, queue] : m_channels)
    if (!queue.empty()) {
      channel = number;
      return MoveOut(queue, buffer, size);
    }
  return 0;
}

void CKorvelmMCServer::ClearChannel(int channel)
{
  std::lock_guard lock(m_channelLock);
  m_channels[channel].clear();
}

bool CKorvelmMCServer::Write(const unsigned char* data, DWORD length, DWORD* written, int channel)
{
  std::lock_guard call(m_writeCallLock);
  *written = 0;
  if (m_port.load() == INVALID_HANDLE_VALUE || m_opening)
    return false;
  {
    std::lock_guard lock(m_channelLock);
    m_channels[channel];
  }
  {
    std::lock_guard lock(m_generalLock);
    m_general.clear();
  }
  {
    std::lock_guard lock(m_portLock);
    HANDLE port = m_port.load();
    if (port == INVALID_HANDLE_VALUE)
      return false;
    if (!WriteFile(port, data, length, written, nullptr)) {
      RecordError();
      return false;
    }
  }
  CollectReply(channel);
  return true;
}

// Moves the modem's reply from the general queue to the writer's channel: at once for a reply
// that is not "P1", and again for the replies after a "P1", up to the reply limit on the clock
// or of the read thread's silent reads.
bool CKorvelmMCServer::CollectReply(int channel)
{
  const Clock::time_point end = After(m_waits.McReplyLimit);
  // The read in progress may have begun before the write: its silence does not count.
  const unsigned long long silenceEnd = m_silentMs.load() + m_waits.McReplyLimit + SilentReadTime(1);
  for (;;) {
    // Read before the queue is looked at: a line read before that silence is in the queue.
    const bool silentLongEnough = m_silentMs.load() >= silenceEnd;
    {
      std::lock_guard general(m_generalLock);
      if (m_general.size() > kReplyHeader) {
        const bool more = m_general[0] == 'P' && m_general[1] == '1';
        {
          std::lock_guard channels(m_channelLock);
          const std::vector<unsigned char> reply(m_general.begin(), m_general.end());
          Append(m_channels[channel], reply.data(), reply.size());
        }
        m_general.clear();
        if (!more)
          return true;
      }
    }
    if (Left(end) == 0 || silentLongEnough)
      return false;
    Sleep(m_waits.McReplyPollPause);
  }
}

void CKorvelmMCServer::PurgeRX()
{
  {
    std::lock_guard lock(m_channelLock);
    for (auto& [number, queue] : m_channels)
      queue.clear();
  }
  PurgePort(PURGE_RXCLEAR);
}

void CKorvelmMCServer::PurgePort(DWORD flags)
{
  std::lock_guard lock(m_portLock);
  HANDLE port = m_port.load();
  if (port != INVALID_HANDLE_VALUE)
    PurgeComm(port, flags);
}
