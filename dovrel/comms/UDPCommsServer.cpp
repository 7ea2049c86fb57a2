#include "dovrel/comms/UDPCommsServer.h"

#include "platform/net/Winsock.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kReEstablishAttempts = 5;
// The read thread's longest wait for a datagram, and its pause after a pass that found the
// server closed.
constexpr int kPollTimeout = 100;
constexpr auto kClosedPause = std::chrono::milliseconds(10);
// Large enough for any datagram, so none reaches a queue cut short.
constexpr size_t kDatagramLimit = 65536;

sockaddr_in SocketAddress(DWORD address, WORD port)
{
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = address;
  return to;
}

} // namespace

bool CUDPCommsServer::AddressOrder::operator()(DWORD a, DWORD b) const
{
  return ntohl(a) < ntohl(b);
}

CUDPCommsServer::CUDPCommsServer(DWORD address, WORD port)
    : m_socket(INVALID_SOCKET), m_address(address), m_port(port)
{
}

CUDPCommsServer::~CUDPCommsServer()
{
  if (m_commsOpened || m_readThread.joinable())
    CommsClose();
}

bool CUDPCommsServer::CommsOpen()
{
  if (m_commsOpening)
    return true;
  if (m_commsOpened && !m_commsCycling)
    return true;
  std::lock_guard lock(m_stateLock);
  if (m_commsOpened && !m_commsCycling)
    return true; // another user opened it meanwhile
  m_commsOpening = true;
  const bool opened = OpenSocket();
  if (opened) {
    if (!m_readThread.joinable()) {
      m_readThreadRunning = true;
      m_readThread = std::thread([this] { ReadThread(); });
    }
    m_commsOpened = true;
  }
  m_commsOpening = false;
  if (!opened)
    CommsError(0);
  return opened;
}

// Closes what an earlier open left, then makes and binds a fresh socket.
bool CUDPCommsServer::OpenSocket()
{
  Shut();
  WSASetLastError(0);
  const SOCKET s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s == INVALID_SOCKET)
    return false;
  const int on = 1;
  const sockaddr_in local = SocketAddress(m_address, m_port);
  if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    WSASetLastError(error);
    return false;
  }
  m_socket = s;
  return true;
}

bool CUDPCommsServer::CommsClose()
{
  if (m_commsOpening)
    return false;
  std::lock_guard lock(m_stateLock);
  Shut();
  m_commsCycling = false;
  return true;
}

// Joins the read thread, then closes the socket it was waiting on.
void CUDPCommsServer::Shut()
{
  m_readThreadRunning = false;
  // Ends the read thread's wait on the socket at once instead of at its poll time-out (the
  // system wakes the waits on a socket shut down, bound or connected or not).
  if (const SOCKET s = m_socket.load(); s != INVALID_SOCKET && m_readThread.joinable())
    shutdown(s, SHUT_RDWR);
  if (m_readThread.joinable())
    m_readThread.join();
  if (m_socket != INVALID_SOCKET)
    closesocket(m_socket.exchange(INVALID_SOCKET));
  m_commsOpened = false;
}

bool CUDPCommsServer::ReEstablishConnection()
{
  m_commsCycling = true;
  bool opened = false;
  for (int attempt = 0; attempt < kReEstablishAttempts && !opened; ++attempt)
    opened = CommsOpen();
  m_commsCycling = false;
  return opened;
}

void CUDPCommsServer::ReadThread()
{
  while (m_readThreadRunning)
    if (!ReadSocket())
      std::this_thread::sleep_for(kClosedPause);
}

bool CUDPCommsServer::ReadSocket()
{
  if (!m_commsOpened)
    return false;
  const SOCKET s = m_socket.load();
  if (s == INVALID_SOCKET)
    return false;
  WSAPOLLFD fd{s, POLLIN, 0};
  if (WSAPoll(&fd, 1, kPollTimeout) <= 0 || !(fd.revents & POLLIN))
    return true;
  static thread_local std::vector<unsigned char> datagram(kDatagramLimit);
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  const ssize_t got = recvfrom(s, datagram.data(), datagram.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (got > 0)
    Enqueue(from.sin_addr.s_addr, datagram.data(), static_cast<size_t>(got));
  return true;
}

void CUDPCommsServer::Enqueue(DWORD address, const unsigned char* bytes, size_t count)
{
  std::lock_guard lock(m_queueLock);
  auto queue = m_queues.find(address);
  if (queue == m_queues.end()) {
    // Nobody listens to this sender yet; a user of any sender gets it, within the bound.
    if (m_anySenderUsers.load() <= 0 || m_unaskedSenders.size() >= kAnySenderQueues)
      return;
    queue = m_queues.emplace(address, Queue()).first;
    m_unaskedSenders.insert(address);
  }
  Queue& q = queue->second;
  // Only the newest bytes can stay: the older ones would be dropped one by one anyway.
  const size_t kept = std::min(count, kQueueLimit);
  q.Bytes.insert(q.Bytes.end(), bytes + (count - kept), bytes + count);
  q.Datagrams.push_back(kept);
  if (q.Bytes.size() > kQueueLimit)
    q.Drop(q.Bytes.size() - kQueueLimit);
  m_queued.notify_all();
}

bool CUDPCommsServer::CommsError(UINT stringId)
{
  if (stringId != 0) {
    m_lastErrorStringID = stringId;
    m_lastError = 0;
    return false;
  }
  const DWORD error = static_cast<DWORD>(platform::net::ToWindowsSocketError(WSAGetLastError()));
  m_lastError = error;
  switch (error) {
  case 10049:
    m_lastErrorStringID = kAddressNotLocal;
    break;
  case 10053:
  case 10054:
  case 10057:
  case 10058:
    m_lastErrorStringID = kCommsTerminated;
    break;
  case 10060:
  case 10065:
    m_lastErrorStringID = kNotResponding;
    break;
  case 10061:
    m_lastErrorStringID = kRefused;
    break;
  case 2:
    m_lastErrorStringID = kNotFound;
    break;
  default:
    m_lastErrorStringID = kSocketError;
  }
  return false;
}

bool CUDPCommsServer::WriteBytesTo(DWORD address, WORD port, const unsigned char* buffer, DWORD count,
                                   DWORD* written)
{
  if (m_commsCycling) {
    *written = 0;
    return true;
  }
  if (!m_commsOpened)
    return false;
  *written = 0;
  if (count == 0 || buffer == nullptr)
    return false;
  const sockaddr_in to = SocketAddress(address, port);
  std::lock_guard lock(m_stateLock);
  const SOCKET s = m_socket.load();
  if (s == INVALID_SOCKET || !m_commsOpened)
    return false;
  const ssize_t sent =
      sendto(s, buffer, count, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent < 0)
    return false;
  *written = static_cast<DWORD>(sent);
  return true;
}

void CUDPCommsServer::AddUser()
{
  ++m_users;
}

bool CUDPCommsServer::RemoveUser()
{
  return --m_users < 1;
}

void CUDPCommsServer::Queue::Drop(size_t count)
{
  count = std::min(count, Bytes.size());
  Bytes.erase(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(count));
  while (count > 0 && !Datagrams.empty()) {
    const size_t part = std::min(count, Datagrams.front());
    Datagrams.front() -= part;
    count -= part;
    if (Datagrams.front() == 0)
      Datagrams.pop_front();
  }
}

DWORD CUDPCommsServer::MoveOut(Queue& queue, unsigned char* buffer, DWORD count, bool datagram)
{
  const size_t available =
      datagram && !queue.Datagrams.empty() ? queue.Datagrams.front() : queue.Bytes.size();
  const DWORD moved = static_cast<DWORD>(std::min<size_t>(count, available));
  std::copy_n(queue.Bytes.begin(), moved, buffer);
  queue.Drop(datagram ? available : moved);
  return moved;
}

template <class Look>
DWORD CUDPCommsServer::WaitAndMove(std::unique_lock<std::mutex>& lock, int waitMs,
                                   const std::atomic<bool>* closed, Look look)
{
  DWORD moved = look();
  if (moved > 0 || waitMs <= 0 || (closed && closed->load()))
    return moved;
  const auto woken = [&] { return closed && closed->load(); };
  m_queued.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return (moved = look()) > 0 || woken(); });
  return moved;
}

DWORD CUDPCommsServer::ReadBytesFrom(DWORD address, unsigned char* buffer, DWORD count, int waitMs,
                                     const std::atomic<bool>* closed)
{
  std::unique_lock lock(m_queueLock);
  m_unaskedSenders.erase(address); // asked for now: the queue stays
  return WaitAndMove(lock, waitMs, closed, [&] { return MoveOut(m_queues[address], buffer, count); });
}

DWORD CUDPCommsServer::ReadAnyBytes(unsigned char* buffer, DWORD count, DWORD* address, int waitMs,
                                    const std::atomic<bool>* closed)
{
  std::unique_lock lock(m_queueLock);
  return WaitAndMove(lock, waitMs, closed, [&]() -> DWORD {
    for (auto entry = m_queues.begin(); entry != m_queues.end(); ++entry)
      if (!entry->second.Empty()) {
        *address = entry->first;
        // One datagram: a reader of any sender parses datagrams, and one cut short must not
        // take the bytes of the next.
        const DWORD moved = MoveOut(entry->second, buffer, count, true);
        // A queue made for a sender nobody asked for goes once read empty, so that the senders
        // heard once do not fill the bound for good.
        if (entry->second.Empty() && m_unaskedSenders.erase(entry->first) > 0)
          m_queues.erase(entry);
        return moved;
      }
    return 0;
  });
}

void CUDPCommsServer::WakeReaders()
{
  std::lock_guard lock(m_queueLock);
  m_queued.notify_all();
}

void CUDPCommsServer::PurgeFrom(DWORD address)
{
  std::lock_guard lock(m_queueLock);
  m_unaskedSenders.erase(address);
  m_queues[address] = Queue();
}

void CUDPCommsServer::HearAnySender(bool on)
{
  if (on) {
    ++m_anySenderUsers;
    return;
  }
  if (--m_anySenderUsers > 0)
    return;
  // The last user of any sender went: the queues nobody asked for go with it.
  std::lock_guard lock(m_queueLock);
  for (DWORD sender : m_unaskedSenders)
    m_queues.erase(sender);
  m_unaskedSenders.clear();
}
