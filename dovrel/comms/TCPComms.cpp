#include "dovrel/comms/TCPComms.h"

#include "platform/base/WinTime.h"
#include "platform/net/Winsock.h"

#include <cerrno>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

constexpr int kOpenAttempts = 5;
constexpr int kReconnectAttempts = 5;
constexpr int kCycleLength = 5;
constexpr DWORD kPurgeBlock = 500;

// The transport whose login runs on this thread. Its reads and writes never reconnect: the
// reconnection would log in again on the same thread while the login lock is held. The shared
// logging-in flag cannot tell, since an open on another thread clears it when it closes the
// socket first.
thread_local const CTCPComms* t_loggingIn = nullptr;

} // namespace

CTCPComms::CTCPComms(const XMLComms& comms) : CCommsAbstractionLayer(comms)
{
  InitSocketIPs(comms.IPAddress, comms.Port);
}

CTCPComms::~CTCPComms()
{
  CommsClose();
}

CString CTCPComms::StaticIdentifier()
{
  return L"TCP";
}

CString CTCPComms::Identifier() const
{
  return StaticIdentifier();
}

DWORD CTCPComms::StringToIP(const CString& text)
{
  in_addr address{};
  if (inet_pton(AF_INET, CStringA(text).GetString(), &address) != 1)
    return INADDR_NONE;
  return address.s_addr;
}

void CTCPComms::InitSocketIPs(DWORD address, WORD port)
{
  m_server = {};
  m_server.sin_family = AF_INET;
  m_server.sin_port = htons(port);
  m_server.sin_addr.s_addr = address;
}

// One connection to the server, made under both locks: a non-blocking connect that waits up
// to the connect time-out, then a blocking socket again.
bool CTCPComms::Connect()
{
  std::scoped_lock locks(m_readLock, m_writeLock);
  InitSocketIPs(m_comms.IPAddress, m_comms.Port);
  const SOCKET s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (s == INVALID_SOCKET)
    return false;
  // An open on another thread may have connected since this one closed: its socket is closed
  // here, not left open (and its server session waiting) once this one replaces it.
  if (const SOCKET previous = m_socket.exchange(s); previous != INVALID_SOCKET) {
    shutdown(previous, SHUT_RDWR);
    closesocket(previous);
  }
  const int reuse = 0;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const linger noLinger{0, 1};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
  // Commands and their answers are small: each write goes out at once instead of waiting for
  // the acknowledgement of the one before (about 40 ms whenever a command is written in pieces).
  const int noDelay = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);

  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  bool connected = connect(s, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server) == 0;
  if (!connected && WSAGetLastError() == WSAEINPROGRESS) {
    WSAPOLLFD wait{s, POLLOUT, 0};
    if (WSAPoll(&wait, 1, static_cast<INT>(m_waits.ConnectTimeout)) == 1) {
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length);
      connected = error == 0;
    }
  }
  u_long blocking = 0;
  ioctlsocket(s, FIONBIO, &blocking);
  return connected;
}

bool CTCPComms::CommsOpen()
{
  m_abort = false;
  return OpenConnection();
}

// Up to five connections, each followed by the login. A close from another thread stops the
// attempts: it is looked at before each connection and after each login.
bool CTCPComms::OpenConnection()
{
  for (int attempt = 0; attempt < kOpenAttempts && !m_abort; ++attempt) {
    CommsCloseInternal();
    if (!Connect()) {
      CommsCloseInternal();
      return false;
    }
    if (Login()) {
      if (m_abort) {
        CommsCloseInternal();
        return false;
      }
      m_open = m_socket.load() != INVALID_SOCKET;
      return m_open;
    }
    Sleep(m_waits.LoginRetryPause);
  }
  CommsCloseInternal();
  return false;
}

bool CTCPComms::Login()
{
  m_loginThread = std::this_thread::get_id();
  const CTCPComms* outer = t_loggingIn;
  t_loggingIn = this;
  const bool passed = CCommsAbstractionLayer::Login();
  t_loggingIn = outer;
  m_loginThread = std::thread::id();
  return passed;
}

void CTCPComms::CommsCloseInternal()
{
  {
    std::scoped_lock locks(m_readLock, m_writeLock);
    const SOCKET s = m_socket.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) {
      // Ends a read waiting on the socket at once instead of at its time-out.
      shutdown(s, SHUT_RDWR);
      closesocket(s);
    }
  }
  m_open = false;
  m_loggingIn = false;
  m_cycling = false;
}

bool CTCPComms::CommsClose()
{
  // A failed login closes through here on its own thread; that is no stop request.
  if (m_loginThread.load() != std::this_thread::get_id())
    m_abort = true;
  CommsCloseInternal();
  return true;
}

bool CTCPComms::ReEstablishConnection()
{
  m_cycling = true;
  for (int attempt = 0; attempt < kReconnectAttempts; ++attempt) {
    if (m_abort)
      break;
    if (OpenConnection()) {
      m_cycling = false;
      return true;
    }
  }
  m_cycling = false;
  return false;
}

bool CTCPComms::CycleComms(bool& wrapped, bool restart)
{
  m_cycleCounter = restart ? 0 : m_cycleCounter + 1;
  wrapped = m_cycleCounter >= kCycleLength;
  if (wrapped)
    m_cycleCounter = 0;
  return ReEstablishConnection();
}

std::optional<bool> CTCPComms::ShortCut(const void* buffer, DWORD count) const
{
  if (m_cycling)
    return true;
  if ((!m_open && !m_loggingIn) || count == 0 || buffer == nullptr)
    return false;
  return std::nullopt;
}

// The wait for data runs outside the read lock, which is held only for the receive itself: a
// read thread that polls the link without pause would otherwise take the lock back at once
// each time and keep a purge, a connect or a close from it. The receive does not block, since
// another reader may have taken the data in the meantime.
bool CTCPComms::ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  *read = 0;
  if (const std::optional<bool> answer = ShortCut(buffer, count))
    return *answer;
  const SOCKET waited = m_socket.load();
  if (waited == INVALID_SOCKET)
    return false;
  WSAPOLLFD wait{waited, POLLIN, 0};
  const int ready = WSAPoll(&wait, 1, timeOut < 0 ? 0 : timeOut);
  {
    std::lock_guard lock(m_readLock);
    const SOCKET s = m_socket.load();
    // Closed or replaced while the wait ran: the next read waits on the new connection.
    if (s != waited)
      return s != INVALID_SOCKET;
    if (ready == SOCKET_ERROR)
      return false;
    if (ready == 0 || wait.revents == 0)
      return true;
    const ssize_t got = recv(s, buffer, count, MSG_DONTWAIT);
    if (got > 0) {
      *read = static_cast<DWORD>(got);
      return true;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
      return true;
  }
  // The server closed the connection, or it broke.
  if (!m_loggingIn && t_loggingIn != this)
    ReEstablishConnection();
  return false;
}

bool CTCPComms::WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written)
{
  *written = 0;
  if (const std::optional<bool> answer = ShortCut(buffer, count))
    return *answer;
  {
    std::lock_guard lock(m_writeLock);
    const SOCKET s = m_socket.load();
    if (s == INVALID_SOCKET)
      return false;
    const ssize_t sent = send(s, buffer, count, MSG_NOSIGNAL);
    if (sent >= 0) {
      *written = static_cast<DWORD>(sent);
      return true;
    }
  }
  // The data is not sent again after a reconnection.
  if (m_loggingIn || t_loggingIn == this)
    return false;
  return ReEstablishConnection();
}

void CTCPComms::PurgeTXRX()
{
  PurgeRX();
}

void CTCPComms::PurgeTX() {}

// Reads and drops what is waiting, as long as each read brings a full block.
void CTCPComms::PurgeRX()
{
  unsigned char block[kPurgeBlock];
  DWORD got = 0;
  do {
    if (!ReadBytes(block, kPurgeBlock, &got, static_cast<int>(m_waits.PurgeReadTimeout)))
      return;
  } while (got == kPurgeBlock);
}

DWORD CTCPComms::CurrentSpeed()
{
  return 10000000;
}

CommsType CTCPComms::GetCommsType()
{
  return TCPLink;
}

bool CTCPComms::AllowAutoBaudRateCycling()
{
  return false;
}

void CTCPComms::ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded)
{
  reopenNeeded = !(comms.IPAddress == m_comms.IPAddress && comms.Password == m_comms.Password &&
                   comms.Port == m_comms.Port && !m_cycling);
  m_comms = comms;
}

bool CTCPComms::CommsError(UINT id)
{
  if (id != 0) {
    m_lastError = 0;
    m_lastErrorStringID = id;
    return false;
  }
  const int error = platform::net::ToWindowsSocketError(WSAGetLastError());
  m_lastError = static_cast<DWORD>(error);
  switch (error) {
  case 10053:
  case 10054:
  case 10057:
  case 10058:
    m_lastErrorStringID = IDS_SOCKET_TERMINATED;
    break;
  case 10060:
  case 10065:
    m_lastErrorStringID = IDS_RECEIVER_NOT_RESPONDING;
    break;
  case 10061:
    m_lastErrorStringID = IDS_SERVER_REFUSED;
    break;
  default:
    m_lastErrorStringID = IDS_SOCKET_ERROR;
  }
  return false;
}
