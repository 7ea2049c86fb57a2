#include "dovrel/comms/BluetoothComms.h"

#include "dovrel/comms/BTDeviceDiscoveryDlg.h"
#include "dovrel/sensor/SensorClock.h"
#include "platform/mfc/WinThread.h"
#include "platform/net/Bluetooth.h"

#include <cerrno>
#include <sys/socket.h>

namespace {

constexpr int kWindows7 = 10;
constexpr int kConnectsPerChannel = 2;

} // namespace

// ---- serial form ----

CBluetoothComms::CBluetoothComms(const XMLComms& comms) : CSerialComms(comms)
{
  CommsType type;
  if (!RetrieveCommsType(comms, type))
    m_type = BluetoothLink;
}

CommsType CBluetoothComms::GetCommsType()
{
  return CSerialComms::GetCommsType();
}

bool CBluetoothComms::UserCancelled()
{
  return GetLastError() == kErrorDeviceNotExist;
}

// ---- device choice ----

CDiscoveryDialogChooser::CDiscoveryDialogChooser(CBluetoothSearch& search) : m_search(search) {}

CDiscoveryDialogChooser& CDiscoveryDialogChooser::Default()
{
  static CDiscoveryDialogChooser chooser(CBluetoothSearch::Default());
  return chooser;
}

bool CDiscoveryDialogChooser::Choose(std::uint64_t& address, std::vector<int>& channels)
{
  CBTDeviceDiscoveryDlg dialog(AfxGetMainWnd(), m_search);
  if (dialog.DoModal() != IDOK)
    return false;
  address = dialog.ChosenAddress();
  channels = dialog.Channels();
  return true;
}

// ---- socket form ----

CWindowsBluetoothComms::CWindowsBluetoothComms(const XMLComms& comms)
    : CTCPComms(comms), m_sockets(&platform::net::BluetoothSockets::System()),
      m_chooser(&CDiscoveryDialogChooser::Default()), m_clock(&CSensorClock::System())
{
}

CWindowsBluetoothComms::~CWindowsBluetoothComms()
{
  CloseSocket();
}

bool CWindowsBluetoothComms::RetrieveCommsType(const XMLComms&, CommsType& type)
{
  type = BluetoothLink;
  return true;
}

void CWindowsBluetoothComms::CloseSocket()
{
  std::scoped_lock locks(m_readLock, m_writeLock);
  const SOCKET s = m_rfcommSocket.exchange(INVALID_SOCKET);
  if (s != INVALID_SOCKET) {
    // Ends a poll waiting on the socket at once instead of at its interval.
    shutdown(s, SHUT_RDWR);
    closesocket(s);
  }
}

bool CWindowsBluetoothComms::CommsClose()
{
  // The TCP transport's close sets the abort flag (this transport's "user cancelled") and
  // clears the open, logging-in and cycling flags.
  CTCPComms::CommsClose();
  CloseSocket();
  return true;
}

bool CWindowsBluetoothComms::CommsOpen()
{
  CommsClose();
  std::uint64_t address = 0;
  std::vector<int> channels;
  if (!m_chooser->Choose(address, channels) || channels.empty())
    return false;

  // A socket whose connect failed is in no defined state: each attempt after a failure gets a
  // new socket.
  for (auto channel = channels.rbegin(); channel != channels.rend(); ++channel) {
    if (*channel < 0 || *channel > 255)
      continue;
    const platform::net::RfcommAddress target =
        platform::net::MakeRfcommAddress(address, static_cast<std::uint8_t>(*channel));
    for (int attempt = 0; attempt < kConnectsPerChannel; ++attempt) {
      {
        std::scoped_lock locks(m_readLock, m_writeLock);
        if (m_rfcommSocket.load() == INVALID_SOCKET)
          m_rfcommSocket = m_sockets->Socket();
      }
      const SOCKET s = m_rfcommSocket.load();
      if (s == INVALID_SOCKET)
        return false;
      if (m_sockets->Connect(s, target) == 0) {
        m_open = true;
        return true;
      }
      CloseSocket();
    }
  }
  return false;
}

bool CWindowsBluetoothComms::ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  return Read(buffer, count, read, timeOut, false);
}

bool CWindowsBluetoothComms::ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  return Read(buffer, count, read, timeOut, true);
}

// Each poll waits outside the read lock: a read thread that polls without pause would otherwise
// hold the lock nearly all the time and keep a close from the socket for a poll each time. The
// lock is taken only to take the bytes that arrived, from the socket that was polled.
bool CWindowsBluetoothComms::Read(unsigned char* buffer, DWORD count, DWORD* read, int timeOut,
                                  bool available)
{
  *read = 0;
  m_lastReadPolls = 0;
  if (m_cycling)
    return true;
  if ((!m_open && !m_loggingIn) || count == 0 || buffer == nullptr)
    return false;
  const SOCKET polled = m_rfcommSocket.load();
  if (polled == INVALID_SOCKET)
    return false;
  const DWORD start = m_clock->TickCount();
  if (timeOut <= 0)
    return true;
  DWORD got = 0;
  int emptyPolls = 0;
  int polls = 0;
  bool lost = false;
  while (got < count && emptyPolls <= kEmptyPollLimit) {
    const DWORD elapsed = m_clock->TickCount() - start;
    WSAPOLLFD wait{polled, POLLIN, 0};
    ++polls;
    const int ready = WSAPoll(&wait, 1, static_cast<INT>(m_pollMs));
    if (ready == SOCKET_ERROR) {
      // The bytes already read are handed out; the next read meets the failure again.
      m_lastReadPolls = polls;
      *read = got;
      return got > 0;
    }
    if (ready == 0 || wait.revents == 0) {
      ++emptyPolls;
    } else {
      std::lock_guard lock(m_readLock);
      if (m_rfcommSocket.load() != polled) {
        // Closed while the poll ran: what arrived before is handed out.
        m_lastReadPolls = polls;
        *read = got;
        return got > 0;
      }
      // One byte a poll for a plain read, as the transport always read; all that waits for a
      // block read.
      const DWORD wanted = available ? count - got : 1;
      const ssize_t n = recv(polled, buffer + got, wanted, MSG_DONTWAIT);
      if (n > 0) {
        got += static_cast<DWORD>(n);
        emptyPolls = 0;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        ++emptyPolls;
      } else {
        lost = true;
        break;
      }
    }
    if ((available && got > 0) || elapsed >= static_cast<DWORD>(timeOut))
      break;
  }
  m_lastReadPolls = polls;
  *read = got;
  if (!lost)
    return true;
  // The device closed the link. The TCP transport's reconnection stops at once here: the abort
  // flag is set from the first open on, so the link is not reopened. Bytes read before the end
  // are handed out first; the next read reports it.
  if (got > 0)
    return true;
  if (!m_loggingIn)
    ReEstablishConnection();
  return false;
}

bool CWindowsBluetoothComms::WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written)
{
  *written = 0;
  if (m_cycling)
    return true;
  if ((!m_open && !m_loggingIn) || count == 0 || buffer == nullptr)
    return false;
  {
    std::lock_guard lock(m_writeLock);
    const SOCKET s = m_rfcommSocket.load();
    if (s == INVALID_SOCKET)
      return false;
    const ssize_t sent = send(s, buffer, count, MSG_NOSIGNAL);
    if (sent >= 0) {
      *written = static_cast<DWORD>(sent);
      return true;
    }
  }
  if (m_loggingIn)
    return false;
  return ReEstablishConnection();
}

CCommsAbstractionLayer* MakeBluetoothTransport(const XMLComms& comms, int operatingSystem)
{
  if (operatingSystem < kWindows7)
    return new CBluetoothComms(comms);
  return new CWindowsBluetoothComms(comms);
}
