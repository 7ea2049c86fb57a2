/*
 * Either Open call first closes what was open, sets up the way out (a serial port or a receiver's
 * tunnel), then starts one reader thread. That thread polls the UDP socket together with a wake
 * descriptor, checks each datagram in ProcessCMR and hands its frame to Relay. The transport
 * fields are plain members the reader uses without a lock, so they are set before the thread
 * starts and released only after it is joined.
 */
#include "dovrel/gnss/CMRClientSocket.h"

#include "dovrel/gnss/GPS.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/WinError.h"
#include "platform/gui/WinUser.h"
#include "platform/net/Serial.h"
#include "platform/net/Winsock.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr std::size_t kQueueSize = 2048;
constexpr std::size_t kDatagramSize = 4096;
constexpr std::size_t kFrameStart = 32;
constexpr std::uint8_t kSTX = 0x02;
constexpr std::uint8_t kETX = 0x03;
constexpr std::uint8_t kCMRType = 0x93;

// Builds the value from the highest byte down, whatever the machine's byte order: bytes 34 12 00
// 00 give 0x1234.
template <typename T> T LittleEndian(const std::uint8_t* at)
{
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    value = static_cast<T>((value << 8) | at[i]);
  return value;
}

} // namespace

CCMRClientSocket::CCMRClientSocket() = default;

CCMRClientSocket::~CCMRClientSocket()
{
  Close();
}

cmrsock_Error CCMRClientSocket::Open(std::uint16_t udpPort, const CString& portName, DWORD baudRate, BYTE parity,
                                     BYTE dataBits, BYTE stopBits)
{
  Close();
  // Share mode 0 takes the port exclusively, so a port already held elsewhere fails with access
  // denied.
  HANDLE port = ::CreateFileW(portName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE)
    return ::GetLastError() == ERROR_ACCESS_DENIED ? cmrsock_PortInUse : cmrsock_PortFailed;
  ::SetupComm(port, kQueueSize, kQueueSize);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ::GetCommState(port, &dcb);
  dcb.BaudRate = baudRate;
  dcb.Parity = parity;
  dcb.ByteSize = dataBits;
  dcb.StopBits = stopBits;
  dcb.fBinary = 1;
  dcb.fParity = 1;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  // Software flow control stays off because frames are binary: data bytes equal to XON or XOFF
  // must pass unchanged.
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fAbortOnError = 0;
  ::SetCommState(port, &dcb);
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 20;
  timeouts.ReadTotalTimeoutConstant = 20;
  // A write may take 50 ms per byte plus 50 ms, so a 100-byte frame gives up after 5050 ms.
  timeouts.WriteTotalTimeoutMultiplier = 50;
  timeouts.WriteTotalTimeoutConstant = 50;
  ::SetCommTimeouts(port, &timeouts);
  m_hSerial = port;
  m_bTunnel = false;
  m_nReceiverPort = -1;
  m_pGPS = nullptr;
  m_udpPort.store(udpPort);
  Start();
  return cmrsock_OK;
}

// The receiver is borrowed, not owned: it must stay alive until Close has joined the reader.
cmrsock_Error CCMRClientSocket::Open(std::uint16_t udpPort, CGPS* receiver, int receiverPort)
{
  Close();
  if (!receiver || !receiver->CommsConnected())
    return cmrsock_ReceiverFailed;
  m_nReceiverPort = receiverPort;
  m_bTunnel = true;
  m_pGPS = receiver;
  if (!receiver->EnableCorrectionDataTunnelling(receiverPort, 115200, GPS_CORRECTION_CMR_PLUS))
    return cmrsock_ReceiverFailed;
  m_udpPort.store(udpPort);
  Start();
  return cmrsock_OK;
}

// The first bind runs on the caller's thread, so BoundPort is known on return if it succeeds. A
// failed bind is not reported by Open; IsOpen then gives 0 while the reader keeps trying.
void CCMRClientSocket::Start()
{
  m_bStop.store(false);
  m_lastSequence.store(0);
  m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  BindSocket();
  m_reader = std::thread([this] { Run(); });
}

// Can be called repeatedly or when nothing is open. It joins the reader, so it must not be called
// from OnProcessCMR on that thread.
void CCMRClientSocket::Close()
{
  m_bStop.store(true);
  // The reader waits on the wake descriptor too: it ends at once, never after the socket and the
  // port are gone.
  if (m_wake >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
  }
  if (m_reader.joinable())
    m_reader.join();
  if (m_wake >= 0) {
    ::close(m_wake);
    m_wake = -1;
  }
  const int fd = m_socket.exchange(-1);
  if (fd >= 0)
    ::closesocket(fd);
  m_boundPort.store(0);
  if (m_hSerial != INVALID_HANDLE_VALUE) {
    ::CloseHandle(m_hSerial);
    m_hSerial = INVALID_HANDLE_VALUE;
  }
}

int CCMRClientSocket::IsOpen() const
{
  return m_socket.load() >= 0 ? 1 : 0;
}

void CCMRClientSocket::BindSocket()
{
  const int old = m_socket.exchange(-1);
  if (old >= 0)
    ::closesocket(old);
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  m_bRebind.store(false);
  if (fd < 0)
    return; // the reader tries again
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(m_udpPort.load());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::closesocket(fd);
    return;
  }
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  m_boundPort.store(ntohs(address.sin_port));
  // Published last, so whoever sees a valid socket also finds its bound port.
  m_socket.store(fd);
}

void CCMRClientSocket::Run()
{
  std::uint8_t datagram[kDatagramSize];
  while (!m_bStop.load()) {
    if (m_socket.load() < 0)
      BindSocket();
    const int fd = m_socket.load();
    // Poll ignores a negative descriptor, so without a socket this waits on the wake alone and the
    // bind is retried after each timeout.
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(m_waits.Readable));
    if (ready < 0) {
      ::Sleep(m_waits.ErrorPause);
      continue;
    }
    if (m_bStop.load())
      break;
    if (ready == 0 || fd < 0)
      continue;
    if (fds[0].revents & (POLLERR | POLLNVAL)) {
      int error = 0;
      // Reading SO_ERROR also clears the pending error, which would otherwise end the next poll at
      // once.
      socklen_t size = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      ::Sleep(m_waits.ErrorPause);
      continue;
    }
    if (!(fds[0].revents & POLLIN))
      continue;
    const ssize_t n = ::recv(fd, datagram, sizeof datagram, MSG_DONTWAIT);
    if (n > 0)
      ProcessCMR(datagram, static_cast<std::size_t>(n));
  }
}

int CCMRClientSocket::ProcessCMR(const std::uint8_t* datagram, std::size_t length)
{
  if (!datagram || length <= 37)
    return 1;
  const std::uint8_t count = datagram[35];
  // The frame needs 38 + count bytes: with count 10 the checksum is at 46, ETX at 47, and 48 bytes
  // are the minimum. The check above keeps this subtraction from wrapping.
  if (length - 38 < count)
    return 1;
  const std::uint64_t sequence = LittleEndian<std::uint64_t>(datagram);
  // Drops repeats and late arrivals; as Start resets the last number to 0, sequence 0 is never
  // relayed.
  if (sequence <= m_lastSequence.load())
    return 1;
  m_lastSequence.store(sequence);
  if (datagram[kFrameStart] != kSTX || datagram[34] != kCMRType || datagram[37 + count] != kETX)
    return 1;
  unsigned sum = datagram[33] + datagram[34] + count;
  for (std::size_t i = 0; i < count; ++i)
    sum += datagram[36 + i];
  // The sum is compared modulo 256: status 0, type 0x93, count 2 and data 0x80, 0x10 add up to
  // 0x125, so the checksum byte is 0x25.
  if (static_cast<std::uint8_t>(sum) != datagram[36 + count])
    return 1;
  // The frame's length comes from the datagram's header; one that reaches past the bytes
  // received is not relayed.
  const std::uint32_t frameLength = LittleEndian<std::uint32_t>(datagram + 8);
  if (frameLength == 0 || frameLength > length - kFrameStart)
    return 1;
  if (!Relay(datagram + kFrameStart, frameLength))
    return 1;
  ::MessageBeep(1);
  OnProcessCMR();
  return 0;
}

bool CCMRClientSocket::Relay(const std::uint8_t* frame, std::size_t length)
{
  if (m_bTunnel)
    return m_pGPS && m_pGPS->SendDataThroughTunnel(m_nReceiverPort, frame, static_cast<int>(length));
  std::lock_guard lock(m_sendLock);
  if (m_hSerial == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  // A write cut short by the timeout counts as a failure.
  return ::WriteFile(m_hSerial, frame, static_cast<DWORD>(length), &written, nullptr) && written == length;
}
