/*
 * Carries datagrams over UDP/IPv4 on a receive thread that Open starts and Close joins. The thread
 * takes over the pending server list, picks a server and a matching adapter, opens a main and an
 * optional group socket, polls them and queues what arrives until Dequeue hands it over. Send runs
 * on the caller's thread and shares the main socket, so records, sockets and the current server
 * are guarded by m_interfaceLock. The pending list, the queue, the published state and the
 * callback each have their own lock, taken after m_interfaceLock where both are held.
 */
#include "vesk/protocol/UdpIpv4.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <string>
#include <system_error>

namespace qelv_vesk {

using platform::net::NetworkAdapter;
using qelv_util::cPosixLock;

namespace {

sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port)
{
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(address);
  return a;
}

std::string HardwareText(const NetworkAdapter& adapter)
{
  char text[32];
  const std::uint8_t* h = adapter.hardwareAddress;
  std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", h[0], h[1], h[2], h[3], h[4], h[5]);
  return text;
}

// Hosts are compared as text, so a name and the numeric address it resolves to count as different
// servers.
bool SameServer(const ServerEndpoint& a, const std::string& host, std::uint16_t port, std::uint32_t group)
{
  return a.host == host && a.port == port && a.group == group;
}

} // namespace

// Empty clock or adapter functions get defaults here, which lets the rest of the class call them
// without a check.
CUdpIpv4::CUdpIpv4(UdpTransportSettings settings) : m_settings(std::move(settings))
{
  if (!m_settings.clock)
    m_settings.clock = SteadyMilliseconds;
  if (!m_settings.adapters)
    m_settings.adapters = platform::net::GetAdapters;
}

CUdpIpv4::~CUdpIpv4()
{
  // Joins the receive thread first, so nothing can be queued while the buffers are deleted. The
  // queue owns its buffers until Dequeue hands them out.
  Close();
  cPosixLock lock(&m_queueLock);
  for (PacketBuffer* b : m_queue)
    delete b;
  m_queue.clear();
}

// Stores the list and returns without waiting for a socket; success shows later through IsOpen or
// OnTransportState(0). With the thread already running, the new list replaces one not yet taken
// and is picked up at the start of the next pass.
bool CUdpIpv4::Open(const std::vector<ServerEndpoint>& servers)
{
  {
    cPosixLock lock(&m_listLock);
    m_pending = servers;
    m_pendingSet = true;
  }
  if (!m_thread.joinable()) {
    m_stop = false;
    try {
      m_thread = std::thread(&CUdpIpv4::ReceiveLoop, this);
    } catch (const std::system_error&) {
      m_stop = true;
      Close();
    }
  }
  return true;
}

// Must not be called from OnTransportState on the receive thread, because a thread cannot join
// itself.
void CUdpIpv4::Close()
{
  {
    // Setting the flag under the mutex keeps PauseUnlessStopped from testing it, missing the
    // notification and sleeping through its whole pause.
    std::lock_guard<std::mutex> guard(m_stopMutex);
    m_stop = true;
  }
  m_stopSignal.notify_all();
  if (m_thread.joinable()) {
    // Ends the receive thread's wait on its sockets at once instead of at its poll time-out (the
    // system wakes the waits on a socket shut down); the thread then sees the stop.
    {
      cPosixLock lock(&m_interfaceLock);
      for (const InterfaceRecord& r : m_records)
        for (const SOCKET s : {r.mainSocket, r.groupSocket})
          if (s != INVALID_SOCKET)
            ::shutdown(s, SHUT_RDWR);
    }
    // The interface lock is released before the join, since the loop needs it to finish its pass
    // and close its sockets.
    m_thread.join();
  }
  cPosixLock lock(&m_interfaceLock);
  for (InterfaceRecord& r : m_records)
    CloseSockets(r);
  // With no record left, the next Open builds a fresh one in ApplyPendingList instead of comparing
  // against the old server.
  m_records.clear();
}

std::string CUdpIpv4::GetServerHost()
{
  cPosixLock lock(&m_interfaceLock);
  return m_serverHost;
}

std::uint16_t CUdpIpv4::GetServerPort()
{
  cPosixLock lock(&m_interfaceLock);
  return m_serverPort;
}

std::uint32_t CUdpIpv4::GetServerAddress()
{
  cPosixLock lock(&m_interfaceLock);
  return m_serverAddress;
}

std::uint16_t CUdpIpv4::GetBoundPort()
{
  cPosixLock lock(&m_interfaceLock);
  return !m_records.empty() && m_records.front().mainSocket != INVALID_SOCKET ? m_records.front().boundPort : 0;
}

unsigned CUdpIpv4::GetMainSocketOpenCount()
{
  cPosixLock lock(&m_interfaceLock);
  return m_openCount;
}

// Returns false once a stop is requested. The predicate makes a stop set before the call end the
// wait at once and filters out spurious wake-ups.
bool CUdpIpv4::PauseUnlessStopped(std::uint32_t ms)
{
  std::unique_lock<std::mutex> guard(m_stopMutex);
  m_stopSignal.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
  return !m_stop;
}

// Each pass collects the open sockets under m_interfaceLock, polls them without it so that Send
// can go on, then takes the lock again to read. Sockets can therefore be closed or replaced by
// other threads between the two locked parts.
void CUdpIpv4::ReceiveLoop()
{
  m_running = true;
  unsigned passes = 0;
  std::vector<pollfd> fds;
  while (!m_stop) {
    unsigned closedMain = 0;
    fds.clear();
    {
      cPosixLock lock(&m_interfaceLock);
      if (ApplyPendingList())
        CheckState();
      for (const InterfaceRecord& r : m_records) {
        if (r.mainSocket != INVALID_SOCKET)
          fds.push_back({r.mainSocket, POLLIN, 0});
        else
          ++closedMain;
        if (r.groupSocket != INVALID_SOCKET)
          fds.push_back({r.groupSocket, POLLIN, 0});
      }
    }
    // With nothing to poll, the records are maintained at once. The pause applies only if that
    // opened no socket, which keeps an unreachable network from turning the loop into a busy one.
    if (fds.empty()) {
      {
        cPosixLock lock(&m_interfaceLock);
        for (InterfaceRecord& r : m_records)
          Maintain(r);
        CheckState();
      }
      bool reopened = false;
      {
        cPosixLock lock(&m_interfaceLock);
        for (const InterfaceRecord& r : m_records)
          reopened = reopened || r.mainSocket != INVALID_SOCKET || r.groupSocket != INVALID_SOCKET;
      }
      if (!reopened && !PauseUnlessStopped(m_settings.retryPause))
        break;
      continue;
    }
    const int ready = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), static_cast<INT>(m_settings.pollInterval));
    if (ready > 0) {
      // Looks results up by socket rather than by position, because the records may have changed
      // during the poll; a socket outside the polled set yields 0.
      auto events = [&fds](SOCKET s) -> short {
        for (const pollfd& p : fds)
          if (p.fd == s)
            return p.revents;
        return 0;
      };
      bool queued = false;
      {
        cPosixLock lock(&m_interfaceLock);
        const std::uint64_t now = m_settings.clock();
        for (InterfaceRecord& r : m_records) {
          bool reopen = false;
          if (r.mainSocket != INVALID_SOCKET) {
            const short e = events(r.mainSocket);
            if (e & (POLLERR | POLLNVAL))
              RecordError(r, true);
            if (e & POLLIN)
              ReceiveOn(r, true);
            else if (now >= r.lastReceive && now - r.lastReceive >= m_settings.silenceLimit)
              reopen = true;
          }
          if (r.groupSocket != INVALID_SOCKET) {
            const short e = events(r.groupSocket);
            if (e & (POLLERR | POLLNVAL))
              RecordError(r, false);
            if (e & POLLIN)
              ReceiveOn(r, false);
          }
          // Done after both sockets were handled, so a waiting group datagram is read before its
          // socket closes. Maintain then continues with the next server in the rotation.
          if (reopen) {
            CloseSockets(r);
            Maintain(r);
          }
        }
        // The flag is taken under the lock but reported after its release, so the callback may
        // call Send. One report covers the whole pass, and a receiver that dequeues once per
        // report could leave datagrams waiting.
        queued = m_queuedFlag;
        m_queuedFlag = false;
      }
      if (queued)
        Report(1);
    }
    // Covers a main socket that is closed while a group socket keeps the poll set non-empty. With
    // passesBeforeRetry at 5, the sixth such pass in a row retries.
    if (closedMain > 0) {
      if (++passes > m_settings.passesBeforeRetry) {
        cPosixLock lock(&m_interfaceLock);
        for (InterfaceRecord& r : m_records)
          if (r.mainSocket == INVALID_SOCKET)
            Maintain(r);
        CheckState();
        passes = 0;
      }
    } else {
      passes = 0;
    }
  }
  // Cleared before CheckState, which then publishes a closed state with empty text; a change is
  // still reported before Close gets past its join.
  m_running = false;
  cPosixLock lock(&m_interfaceLock);
  for (InterfaceRecord& r : m_records)
    CloseSockets(r);
  CheckState();
}

// Runs with m_interfaceLock held. Returns true when a new list was taken, which tells the loop to
// check the published state.
bool CUdpIpv4::ApplyPendingList()
{
  {
    cPosixLock lock(&m_listLock);
    if (!m_pendingSet)
      return false;
    m_pendingSet = false;
    m_active = std::move(m_pending);
    m_pending.clear();
  }
  if (m_records.empty()) {
    m_records.emplace_back();
    ResetRecord(m_records.back());
    Maintain(m_records.back());
    return true;
  }
  InterfaceRecord& record = m_records.front();
  // If the server in use is also in the new list with the same port and group, its sockets stay
  // open. The rotation is set to its new position: found at index 1, it is the first one the next
  // FindServer tries.
  for (std::size_t i = 0; i < m_active.size(); ++i)
    if (!m_serverHost.empty() && SameServer(m_active[i], m_serverHost, m_serverPort, record.group)) {
      m_rotation = static_cast<std::uint32_t>(i);
      return true;
    }
  // The current server is gone from the list, so start again from its first entry.
  CloseSockets(record);
  m_rotation = 0;
  ResetRecord(record);
  Maintain(record);
  return true;
}

// Leaves the sockets untouched; a caller with open ones closes them first.
void CUdpIpv4::ResetRecord(InterfaceRecord& record)
{
  record.localAddress = 0;
  record.configuredPort = 0;
  record.basePort = m_settings.basePort;
  record.group = 0;
}

std::optional<NetworkAdapter> CUdpIpv4::ChooseAdapter(const std::vector<NetworkAdapter>& adapters,
                                                      std::uint32_t server, bool bestKnown, unsigned bestIndex)
{
  std::vector<NetworkAdapter> usable;
  for (NetworkAdapter a : adapters) {
    if (a.address == 0 || a.address == 0xFFFFFFFFu || a.netmask == 0)
      continue;
    if (a.pointToPoint && a.netmask == 0xFFFFFFFFu)
      a.netmask = 0xFFFFFF00u;
    usable.push_back(a);
  }
  for (const NetworkAdapter& a : usable)
    if ((a.address & a.netmask) == (server & a.netmask))
      return a;
  if (bestKnown)
    for (const NetworkAdapter& a : usable)
      if (a.index == bestIndex)
        return a;
  for (const NetworkAdapter& a : usable)
    if (a.address == server)
      return a;
  return std::nullopt;
}

// Fills a candidate record and writes serverAddress only on success, so a server that fails to
// resolve or has no usable adapter leaves the live connection data alone.
bool CUdpIpv4::ResolveInto(const ServerEndpoint& server, InterfaceRecord& record, std::uint32_t& serverAddress)
{
  std::uint32_t address = 0;
  if (!platform::net::ResolveIPv4(server.host.c_str(), address) || address == 0 || address == 0xFFFFFFFFu)
    return false;
  unsigned bestIndex = 0;
  const bool bestKnown = platform::net::GetBestInterfaceIndex(address, bestIndex);
  const std::optional<NetworkAdapter> adapter = ChooseAdapter(m_settings.adapters(), address, bestKnown, bestIndex);
  if (!adapter) {
    record.adapterText.clear();
    return false;
  }
  serverAddress = address;
  record.localAddress = adapter->address;
  record.netmask = adapter->pointToPoint && adapter->netmask == 0xFFFFFFFFu ? 0xFFFFFF00u : adapter->netmask;
  record.group = server.group;
  record.adapterText = HardwareText(*adapter);
  return true;
}

// Tries each listed server at most once, advancing m_rotation before the attempt so that the next
// call starts behind the last one tried. With three servers and m_rotation 2 the order is 2, 0, 1;
// success at 0 leaves m_rotation at 1.
bool CUdpIpv4::FindServer(InterfaceRecord& record)
{
  const std::size_t n = m_active.size();
  for (std::size_t tried = 0; tried < n; ++tried) {
    const std::uint32_t index = m_rotation < n ? m_rotation : 0;
    m_rotation = static_cast<std::uint32_t>((index + 1) % n);
    const ServerEndpoint& server = m_active[index];
    InterfaceRecord candidate = {};
    candidate.group = record.group;
    std::uint32_t serverAddress = 0;
    if (!ResolveInto(server, candidate, serverAddress)) {
      record.adapterText = candidate.adapterText;
      continue;
    }
    // The sockets survive if both the server address and the local address are unchanged, so
    // refreshing a one-server list need not interrupt traffic. Otherwise they close here and
    // Maintain opens new ones.
    if (record.mainSocket != INVALID_SOCKET &&
        (serverAddress != m_serverAddress || candidate.localAddress != record.localAddress))
      CloseSockets(record);
    m_serverHost = server.host;
    m_serverPort = server.port;
    m_serverAddress = serverAddress;
    record.localAddress = candidate.localAddress;
    record.configuredPort = server.port;
    record.group = candidate.group;
    record.netmask = candidate.netmask;
    record.adapterText = candidate.adapterText;
    // Keeps peer id -2 on the server just chosen, so sends to -2 follow a server change.
    m_peers.AddUpdatePeer(-2, CPeerTable::FormatAddressText(serverAddress, server.port).c_str());
    return true;
  }
  return false;
}

// Selects a server and opens whichever socket is missing, leaving open ones in place. Callers hold
// m_interfaceLock. True does not promise a working main socket: a failed socket call is recorded
// in mainError and the function carries on.
bool CUdpIpv4::Maintain(InterfaceRecord& record)
{
  // Sockets need no library start-up here (see Winsock.h).
  if (m_active.empty() || !FindServer(record)) {
    CloseSockets(record);
    return false;
  }
  if (record.mainSocket == INVALID_SOCKET && record.localAddress != 0) {
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s == INVALID_SOCKET) {
      record.mainError = WSAGetLastError();
    } else {
      u_long on = 1;
      int yes = 1;
      // Reads and sends happen under m_interfaceLock, where a blocking socket would hold up the
      // other threads.
      if (ioctlsocket(s, FIONBIO, &on) != 0)
        record.mainError = WSAGetLastError();
      if (::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &yes, sizeof(yes)) != 0) {
        record.mainError = WSAGetLastError();
        closesocket(s);
        CloseSockets(record);
        return false;
      }
      bool bound = false;
      unsigned i = 0;
      // Takes the first free port from basePort upwards. With basePort 5000 and ports 5000 and
      // 5001 in use, it binds 5002, stores offset 2 and GetState reports instance 3.
      for (; i < m_settings.portsToTry; ++i) {
        const unsigned port = record.basePort + i;
        // Stops before the cast below could wrap to a low port number.
        if (port > 0xFFFF)
          break;
        const sockaddr_in local = SocketAddress(record.localAddress, static_cast<std::uint16_t>(port));
        if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0) {
          bound = true;
          break;
        }
        const int error = WSAGetLastError();
        // Only a taken or forbidden port justifies trying the next one; an error such as a
        // vanished local address would repeat on each port.
        if (error != WSAEADDRINUSE && error != WSAEACCES) {
          record.mainError = error;
          break;
        }
      }
      if (!bound) {
        closesocket(s);
        CloseSockets(record);
        return false;
      }
      record.mainSocket = s;
      record.boundPort = static_cast<std::uint16_t>(record.basePort + i);
      m_portOffset = static_cast<std::uint8_t>(i);
      ++m_openCount;
      const int ttl = m_settings.multicastTtl;
      if (::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)) != 0)
        record.mainError = WSAGetLastError();
      // Group datagrams leave through this record's adapter.
      in_addr from{};
      from.s_addr = htonl(record.localAddress);
      if (::setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &from, sizeof(from)) != 0)
        record.mainError = WSAGetLastError();
    }
    // Restarts the silence measurement, so a new socket gets a full silenceLimit before
    // ReceiveLoop may replace it.
    record.lastReceive = m_settings.clock();
  }
  if (record.groupSocket == INVALID_SOCKET && record.group != 0) {
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s == INVALID_SOCKET) {
      record.groupError = WSAGetLastError();
      return true;
    }
    u_long on = 1;
    int yes = 1;
    // Address reuse lets several processes on this host listen on the same group address and port.
    if (ioctlsocket(s, FIONBIO, &on) != 0 || ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0) {
      record.groupError = WSAGetLastError();
      closesocket(s);
      CloseSockets(record);
      return false;
    }
    // Bound to the group address, so that datagrams sent to the host's own address do not arrive
    // here. The port is one below the server's: 5001 gives 5000.
    const sockaddr_in local = SocketAddress(record.group, static_cast<std::uint16_t>(record.configuredPort - 1));
    // Not fatal: the main socket goes on without group reception, and the next Maintain tries
    // again because groupSocket is still invalid.
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
      record.groupError = WSAGetLastError();
      closesocket(s);
      return true;
    }
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = htonl(record.group);
    membership.imr_interface.s_addr = htonl(record.localAddress);
    if (::setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof(membership)) != 0)
      record.groupError = WSAGetLastError();
    record.groupSocket = s;
  }
  return true;
}

// Accepts a record with either socket already closed and marks both invalid, so no descriptor is
// closed twice. Clearing the port offset makes the next CheckState publish instance 1.
void CUdpIpv4::CloseSockets(InterfaceRecord& record)
{
  if (record.groupSocket != INVALID_SOCKET)
    closesocket(record.groupSocket);
  if (record.mainSocket != INVALID_SOCKET)
    closesocket(record.mainSocket);
  record.groupSocket = INVALID_SOCKET;
  record.mainSocket = INVALID_SOCKET;
  m_portOffset = 0;
}

void CUdpIpv4::RecordError(InterfaceRecord& record, bool mainSocket)
{
  // Read first, because the getsockopt call below may overwrite it. Querying SO_ERROR also clears
  // the socket's pending error, so the poll does not keep reporting it.
  const int last = WSAGetLastError();
  const SOCKET s = mainSocket ? record.mainSocket : record.groupSocket;
  int pending = 0;
  socklen_t length = sizeof(pending);
  if (s == INVALID_SOCKET || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
    CloseSockets(record);
    return;
  }
  (mainSocket ? record.mainError : record.groupError) = last != 0 ? last : pending;
}

// Reads one datagram per call; if more are waiting, the next poll returns at once. The unique_ptr
// frees the buffer on each early return, until release hands it to the queue.
void CUdpIpv4::ReceiveOn(InterfaceRecord& record, bool mainSocket)
{
  const SOCKET s = mainSocket ? record.mainSocket : record.groupSocket;
  auto buffer = std::make_unique<PacketBuffer>();
  sockaddr_in from{};
  socklen_t fromLength = sizeof(from);
  // MSG_TRUNC: the result is the datagram's real length, also when it did not fit.
  const ssize_t n =
      ::recvfrom(s, buffer->data, kDatagramArea, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
  // An empty datagram is ignored and does not count as a sign of life for the silence check.
  if (n == 0)
    return;
  if (n < 0) {
    RecordError(record, mainSocket);
    return;
  }
  const std::uint32_t address = ntohl(from.sin_addr.s_addr);
  const std::uint16_t port = ntohs(from.sin_port);
  std::snprintf(buffer->peerText, sizeof(buffer->peerText), "%s:%d", platform::net::FormatIPv4(address).c_str(),
                static_cast<int>(port));
  // Only the first kDatagramArea bytes were stored, so a longer datagram is incomplete and is
  // dropped rather than queued.
  if (n > kDatagramArea) {
    CountDrop(m_oversizeDrops, "longer than the datagram area", buffer->peerText);
    return;
  }
  buffer->length = static_cast<std::uint16_t>(n);
  buffer->peerId = m_peers.AddressToId(address, port);
  // Group traffic does not reset the silence measurement. The time is set before the queue check,
  // so a datagram refused by a full queue still counts.
  if (mainSocket)
    record.lastReceive = m_settings.clock();
  {
    // A full queue refuses the newest datagram, as a full socket buffer does: those queued are
    // accepted in order, and a dropped reliable datagram, never acknowledged, is sent again by
    // its peer. Dropping the oldest instead would open a gap before the queued ones, so the
    // engine could accept none of their reliable content and all of it would be sent again.
    cPosixLock lock(&m_queueLock);
    if (m_queue.size() >= m_settings.receiveQueueLimit) {
      CountDrop(m_queueFullDrops, "arrived at a full receive queue", buffer->peerText);
      return;
    }
    m_queue.push_back(buffer.release());
  }
  m_queuedFlag = true;
}

void CUdpIpv4::CountDrop(std::atomic<std::uint64_t>& count, const char* why, const char* peerText)
{
  const std::uint64_t n = ++count;
  // Counts 1, 2, 4 and 8 are logged (8 & 7 is 0), 6 is not (6 & 5 is 4), which keeps a flood of
  // drops from flooding the log.
  if ((n & (n - 1)) == 0) // the first drop, then each time the count doubles
    Poco::Logger::get("Vesk.Transport")
        .warning(std::string("Dropped a datagram from ") + peerText + " " + why + " (" + std::to_string(n) +
                 " so far)");
}

ReceiveDrops CUdpIpv4::GetReceiveDrops() const
{
  // Two separate loads: the counters may move between them, so the pair is not one exact moment.
  return {m_oversizeDrops.load(), m_queueFullDrops.load()};
}

// Copies the state into published fields under m_stateLock, so IsOpen and GetState need not wait
// for m_interfaceLock, which is held during name resolution. Callers hold m_interfaceLock, as the
// records and the port offset are read here.
void CUdpIpv4::CheckState()
{
  bool open = false;
  if (m_running)
    for (const InterfaceRecord& r : m_records)
      open = open || r.mainSocket != INVALID_SOCKET;
  const std::string text = open && !m_records.empty() ? m_records.front().adapterText : std::string();
  bool changed = false;
  {
    cPosixLock lock(&m_stateLock);
    if (open != m_publishedOpen || text != m_publishedText || m_portOffset != m_publishedOffset) {
      m_publishedOpen = open;
      m_publishedText = text;
      m_publishedOffset = m_portOffset;
      changed = true;
    }
  }
  if (!changed)
    return;
  Poco::Logger::get("Vesk.Transport").information("CheckState detects network change: bIsOpen = %d", open ? 1 : 0);
  // Published before reporting and with m_stateLock released, so a callback that calls GetState
  // sees the new values. The caller's m_interfaceLock is still held during this call, unlike for
  // code 1.
  Report(0);
}

// The lock is held throughout the callback, which therefore must not call SetCallback: a
// std::mutex cannot be locked twice by one thread.
void CUdpIpv4::Report(int code)
{
  std::lock_guard<std::mutex> guard(m_callbackLock);
  if (m_callback)
    m_callback->OnTransportState(code);
}

bool CUdpIpv4::IsOpen()
{
  cPosixLock lock(&m_stateLock);
  return m_publishedOpen;
}

void CUdpIpv4::Refresh()
{
  cPosixLock lock(&m_interfaceLock);
  for (InterfaceRecord& r : m_records)
    Maintain(r);
}

void CUdpIpv4::SetCallback(IProtocolTransportCallback* callback)
{
  // Waits for a call in progress, so a cleared callback is never called again.
  std::lock_guard<std::mutex> guard(m_callbackLock);
  m_callback = callback;
}

void CUdpIpv4::GetState(bool& open, std::string& text, std::uint8_t& instance)
{
  cPosixLock lock(&m_stateLock);
  open = m_publishedOpen;
  text = m_publishedText;
  instance = static_cast<std::uint8_t>(m_publishedOffset + 1);
}

void CUdpIpv4::GetPeerText(std::string& text, std::int32_t peerId)
{
  text = m_peers.GetPeerText(peerId);
}

void CUdpIpv4::BeginPeerGeneration()
{
  m_peers.BeginGeneration();
}

void CUdpIpv4::PurgeStalePeers()
{
  m_peers.PurgeStale();
}

void CUdpIpv4::AddUpdatePeer(std::int32_t peerId, const char* addressText)
{
  m_peers.AddUpdatePeer(peerId, addressText);
}

void CUdpIpv4::AddEndpoint(const char* addressText)
{
  m_peers.AddEndpoint(addressText);
}

void CUdpIpv4::RemovePeer(std::int32_t peerId)
{
  m_peers.RemovePeer(peerId);
}

void CUdpIpv4::RemoveEndpoint(const char* addressText)
{
  m_peers.RemoveEndpoint(addressText);
}

// Leaves the caller's pointer unchanged when the queue is empty.
bool CUdpIpv4::Dequeue(PacketBuffer*& buffer)
{
  cPosixLock lock(&m_queueLock);
  if (m_queue.empty())
    return false;
  buffer = m_queue.front();
  m_queue.pop_front();
  return true;
}

bool CUdpIpv4::SendTo(InterfaceRecord& record, std::uint32_t address, std::uint16_t port, const PacketBuffer* buffer)
{
  // Limits the size to the data area and raises short datagrams to kMinimumDatagram, so the size
  // sent can exceed buffer->length.
  const std::size_t size = std::max<std::size_t>(std::min<std::size_t>(buffer->length, kDatagramArea), kMinimumDatagram);
  const sockaddr_in to = SocketAddress(address, port);
  const ssize_t sent = record.mainSocket == INVALID_SOCKET
                           ? -1
                           : ::sendto(record.mainSocket, buffer->data, size, MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  if (sent == static_cast<ssize_t>(size))
    return true;
  if (record.mainSocket == INVALID_SOCKET)
    return false;
  // Saved before RecordError, whose own system call could change it.
  const int error = WSAGetLastError();
  RecordError(record, true);
  // A full send buffer is temporary, so the sockets stay. After another error both close, and
  // ReceiveLoop reopens them through Maintain.
  if (error != WSAEWOULDBLOCK)
    CloseSockets(record);
  return false;
}

bool CUdpIpv4::Send(const PacketBuffer* buffer)
{
  if (!buffer)
    return false;
  if (buffer->peerId == -1) {
    cPosixLock lock(&m_interfaceLock);
    bool any = false;
    const std::uint64_t now = m_settings.clock();
    for (InterfaceRecord& r : m_records) {
      if (r.mainSocket == INVALID_SOCKET)
        continue;
      bool groupSent = false;
      if (r.group != 0 && r.group != 0xFFFFFFFFu) {
        groupSent = SendTo(r, r.group, static_cast<std::uint16_t>(r.boundPort - 1), buffer);
        any = any || groupSent;
      }
      for (auto it = r.recentlyAddressed.begin(); it != r.recentlyAddressed.end();) {
        // A time ahead of now is pulled back, since the unsigned subtraction below would wrap and
        // expire the entry at once.
        if (it->second > now)
          it->second = now;
        if (now - it->second >= m_settings.recentExpiry) {
          it = r.recentlyAddressed.erase(it);
          continue;
        }
        const std::uint32_t address = it->first.first;
        if (!(groupSent && (address & r.netmask) == (r.localAddress & r.netmask)))
          SendTo(r, address, it->first.second, buffer);
        ++it;
      }
    }
    return any;
  }
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  if (!m_peers.IdToAddress(buffer->peerId, address, port))
    return false;
  cPosixLock lock(&m_interfaceLock);
  if (m_records.empty())
    return false;
  InterfaceRecord& record = m_records.front();
  const bool sent = SendTo(record, address, port, buffer);
  // Noted even after a failed send. Until recentExpiry passes, sends to all peers include this
  // address, and each direct send renews the entry.
  record.recentlyAddressed[{address, port}] = m_settings.clock();
  return sent;
}

} // namespace qelv_vesk
