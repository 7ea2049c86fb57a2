#include "dovrel/vendrak/HubControlLink.h"

#include "platform/net/Winsock.h"

#include <chrono>
#include <vector>

namespace vendrak {

namespace {

std::int64_t SystemSeconds()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Waits up to `ms` for `events` on the socket: 1 when they (or an error) came, 0 on time-out,
// SOCKET_ERROR when the wait failed.
int Wait(SOCKET s, short events, int ms, short& revents)
{
  WSAPOLLFD fd{};
  fd.fd = s;
  fd.events = events;
  const int n = WSAPoll(&fd, 1, ms);
  revents = fd.revents;
  return n;
}

} // namespace

HubControlLink::HubControlLink() : HubControlLink(Settings{}) {}

HubControlLink::HubControlLink(Settings settings, SecondsClock clock)
  : m_settings(settings), m_clock(clock ? std::move(clock) : SecondsClock(SystemSeconds))
{
}

HubControlLink::~HubControlLink()
{
  std::lock_guard lock(m_lock);
  if (m_socket != INVALID_SOCKET)
    CloseLocked();
}

void HubControlLink::Open(std::uint32_t address, std::uint16_t port)
{
  std::lock_guard lock(m_lock);
  if (address != m_address || port != m_port) {
    m_address = address;
    m_port = port;
    CloseLocked();
    // The interval spaces the attempts at one hub; a new one is tried at once.
    m_everStarted = false;
  }
  if (m_socket == INVALID_SOCKET)
    Connect();
}

void HubControlLink::Close()
{
  std::lock_guard lock(m_lock);
  CloseLocked();
}

void HubControlLink::CloseLocked()
{
  if (m_socket != INVALID_SOCKET)
    closesocket(m_socket);
  m_socket = INVALID_SOCKET;
  m_connected = false;
  m_awaitingReply = false;
  m_missedReplies = 0;
}

void HubControlLink::StoreError()
{
  m_lastError = WSAGetLastError();
}

void HubControlLink::Connect()
{
  std::lock_guard lock(m_lock);
  // No attempt before an address and a port are given: one to the unset address could only
  // fail, and would hold back the first real attempt by a whole interval.
  if (m_address == 0 || m_port == 0)
    return;
  const std::int64_t now = m_clock();
  // The clock was set back: the interval counts from now, or no attempt would be made until the
  // clock came back to the last one.
  if (m_connectStarted > now)
    m_connectStarted = now;
  if (m_everStarted && now - m_connectStarted < m_settings.connectIntervalSeconds)
    return;
  CloseLocked();
  m_everStarted = true;
  m_connectStarted = now;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    StoreError();
    return;
  }
  const int reuse = 0;
  const linger lingerOff{0, 1};
  u_long nonBlocking = 1;
  if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
      ::setsockopt(s, SOL_SOCKET, SO_LINGER, &lingerOff, sizeof lingerOff) != 0 ||
      ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    StoreError();
    closesocket(s);
    return;
  }
  m_socket = s;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = m_address;
  peer.sin_port = htons(m_port);
  // A non-blocking connect reports "in progress"; CheckConnect sees how it ends. One that fails
  // at once has nothing left to check: its error would be lost by the wait.
  if (::connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && WSAGetLastError() != WSAEINPROGRESS) {
    StoreError();
    CloseLocked();
    return;
  }
  CheckConnect();
}

void HubControlLink::CheckConnect()
{
  std::lock_guard lock(m_lock);
  if (m_socket == INVALID_SOCKET || m_connected)
    return;
  short revents = 0;
  const int n = Wait(m_socket, POLLOUT, m_settings.connectCheckMs, revents);
  if (n == SOCKET_ERROR) {
    StoreError();
    CloseLocked();
    return;
  }
  if (n > 0) {
    int error = 0;
    socklen_t size = sizeof error;
    const bool asked = ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0;
    if (!asked || error != 0 || (revents & (POLLERR | POLLHUP | POLLNVAL))) {
      m_lastError = error ? error : (asked ? WSAECONNRESET : WSAGetLastError());
      CloseLocked();
      return;
    }
    m_connected = true;
    return;
  }
  const std::int64_t now = m_clock();
  // The clock was set back during the attempt: the time-out counts from now, or an attempt the
  // hub never answers would be held until the clock came back to its start.
  if (m_connectStarted > now)
    m_connectStarted = now;
  if (now - m_connectStarted > m_settings.connectIntervalSeconds)
    CloseLocked();
}

bool HubControlLink::ReadyLocked()
{
  if (m_socket == INVALID_SOCKET) {
    Connect();
    return false;
  }
  return m_connected;
}

bool HubControlLink::IsConnected()
{
  std::lock_guard lock(m_lock);
  if (m_socket == INVALID_SOCKET) {
    Connect();
    return false;
  }
  CheckConnect();
  return m_connected;
}

bool HubControlLink::Send(const std::uint8_t* data, std::size_t length, std::size_t& sent, bool noReplyExpected)
{
  std::lock_guard lock(m_lock);
  if (!ReadyLocked())
    return false;
  Drain();
  const ssize_t n = ::send(m_socket, data, length, MSG_NOSIGNAL);
  if (n > 0) {
    sent = static_cast<std::size_t>(n);
    m_awaitingReply = !noReplyExpected;
    return true;
  }
  StoreError();
  if (m_lastError != WSAEWOULDBLOCK)
    CloseLocked();
  return false;
}

void HubControlLink::Drain()
{
  std::lock_guard lock(m_lock);
  if (!m_connected)
    return;
  std::vector<std::uint8_t> chunk(m_settings.drainChunk);
  while (::recv(m_socket, chunk.data(), chunk.size(), MSG_DONTWAIT) == static_cast<ssize_t>(chunk.size())) {
  }
}

bool HubControlLink::Receive(std::uint8_t* buffer, std::size_t capacity, std::size_t& received, int waitMs)
{
  std::lock_guard lock(m_lock);
  if (!ReadyLocked())
    return false;
  received = 0;
  short revents = 0;
  const int n = Wait(m_socket, POLLIN, waitMs > 0 ? waitMs : m_settings.defaultReceiveMs, revents);
  if (n == 0) {
    if (m_awaitingReply) {
      m_awaitingReply = false;
      if (++m_missedReplies >= m_settings.missedRepliesToClose)
        CloseLocked();
    }
    return false;
  }
  if (n == SOCKET_ERROR) {
    StoreError();
    CloseLocked();
    return false;
  }
  const ssize_t count = ::recv(m_socket, buffer, capacity, 0);
  if (count > 0) {
    received = static_cast<std::size_t>(count);
    m_awaitingReply = false;
    m_missedReplies = 0;
    return true;
  }
  if (count < 0)
    StoreError();
  CloseLocked();
  return false;
}

int HubControlLink::GetLastError() const
{
  std::lock_guard lock(m_lock);
  return m_lastError;
}

bool HubControlLink::IsAwaitingReply() const
{
  std::lock_guard lock(m_lock);
  return m_awaitingReply;
}

} // namespace vendrak
