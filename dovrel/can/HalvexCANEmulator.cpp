// The UDP CAN emulator back-end of CHalvexCAN: frames as 17-byte datagrams on the loopback
// address, one frame per datagram, to an emulator program or to another link object. The
// program side binds base + channel and sends to base + 4 + channel; the emulator's side the
// other way round.
#include "dovrel/can/EmulatorDatagram.h"
#include "dovrel/can/HalvexCAN.h"
#include "dovrel/comms/SocketErrorText.h"

#include "platform/base/Sync.h"
#include "platform/net/Winsock.h"
#include "zentha/DebugOutput.h"

#include <unistd.h>

namespace {

using namespace halvex_can;

sockaddr_in LoopbackAddress(WORD port)
{
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

void Trace(const wchar_t* text)
{
  qelv_util::DebugOutput(text);
}

} // namespace

bool CHalvexCAN::UDPCANEmulator_Initialise()
{
  if (m_bitRate == 0)
    return false;
  const WORD programPort = static_cast<WORD>(m_emulatorPortBase + m_channel);
  const WORD emulatorPort = static_cast<WORD>(m_emulatorPortBase + kEmulatorRemoteOffset + m_channel);
  const bool ok = m_emulatorProgramSide ? UDPCANEmulator_Init(programPort, emulatorPort)
                                        : UDPCANEmulator_Init(emulatorPort, programPort);
  if (!ok)
    CloseComms();
  return ok;
}

bool CHalvexCAN::UDPCANEmulator_Init(WORD localPort, WORD remotePort)
{
  Trace(L"CHalvexCAN::UDPCANEmulator_Init\r\n");
  WSASetLastError(0);
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    UDPCANEmulator_Error();
    return false;
  }
  const int reuse = 1;
  const sockaddr_in local = LoopbackAddress(localPort);
  if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
    UDPCANEmulator_Error();
    closesocket(s);
    return false;
  }
  if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    Trace(L"CHalvexCAN::UDPCANEmulator - UDP bind failed\n");
    UDPCANEmulator_Error();
    closesocket(s);
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(m_emulatorSocketLock);
    const SOCKET old = m_emulatorSocket.exchange(s);
    if (old != INVALID_SOCKET)
      closesocket(old);
  }
  m_emulatorLocalPort = localPort;
  m_emulatorRemotePort = remotePort;
  return true;
}

bool CHalvexCAN::UDPCANEmulator_Write(const tagCAN_PACKET& packet)
{
  const EmulatorDatagram datagram = MakeEmulatorDatagram(packet);
  const sockaddr_in remote = LoopbackAddress(m_emulatorRemotePort);
  std::lock_guard<std::mutex> guard(m_emulatorSocketLock);
  const SOCKET s = m_emulatorSocket.load();
  if (s == INVALID_SOCKET) {
    Trace(L"CHalvexCAN::UDPCANEmulator_Write m_emulatorSocket == INVALID_SOCKET\r\n");
    UDPCANEmulator_Error();
    return false;
  }
  // One datagram per frame: a partial datagram would be a different frame to the peer.
  const ssize_t sent = ::sendto(s, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
  if (sent != static_cast<ssize_t>(datagram.size())) {
    Trace(L"CHalvexCAN::UDPCANEmulator_Write sentsize < 0\r\n");
    UDPCANEmulator_Error();
    return false;
  }
  return true;
}

bool CHalvexCAN::UDPCANEmulator_Read(tagCAN_PACKET& packet)
{
  const SOCKET s = m_emulatorSocket.load();
  if (s == INVALID_SOCKET) {
    Trace(L"CHalvexCAN::UDPCANEmulator_Read m_emulatorSocket == INVALID_SOCKET\r\n");
    UDPCANEmulator_Error();
    // A read takes its time even without a socket, so the polling receive thread does not
    // spin; a stop ends the wait at once.
    WaitForSingleObject(m_events[5], m_emulatorReadWaitMs);
    return false;
  }
  WSAPOLLFD poll{s, POLLIN, 0};
  if (WSAPoll(&poll, 1, static_cast<int>(m_emulatorReadWaitMs)) <= 0)
    return false;
  if (poll.revents & (POLLERR | POLLNVAL)) {
    Trace(L"CHalvexCAN::UDPCANEmulator_Read FD_ISSET(m_emulatorSocket, &errorFD)\r\n");
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
    WSASetLastError(error);
    UDPCANEmulator_Error();
    UDPCANEmulator_Close();
    UDPCANEmulator_Init(m_emulatorLocalPort, m_emulatorRemotePort);
    return false;
  }
  // One datagram is one frame; a datagram longer than the frame is seen as longer (and
  // dropped) rather than cut to fit.
  BYTE buffer[kEmulatorDatagramSize + 1];
  const ssize_t received = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
  if (received < 0)
    return false;
  if (received == 0)
    Trace(L"CHalvexCAN::UDPCANEmulator_Read Connection closed by peer.\r\n");
  switch (ParseEmulatorDatagram(buffer, static_cast<size_t>(received), packet)) {
  case EmulatorDatagramStatus::Frame:
    return true;
  case EmulatorDatagramStatus::BadChecksum:
    Trace(L"CHalvexCAN::UDPCANEmulator_Read Checksum failed! Ignoring corrupted message.\r\n");
    return false;
  case EmulatorDatagramStatus::WrongSize:
  case EmulatorDatagramStatus::TooLong:
  case EmulatorDatagramStatus::BadFrame:
    break;
  }
  return false;
}

void CHalvexCAN::UDPCANEmulator_Close()
{
  Trace(L"CHalvexCAN::UDPCANEmulator_Close\r\n");
  std::lock_guard<std::mutex> guard(m_emulatorSocketLock);
  const SOCKET s = m_emulatorSocket.exchange(INVALID_SOCKET);
  if (s != INVALID_SOCKET)
    closesocket(s);
}

void CHalvexCAN::UDPCANEmulator_Error()
{
  const CString text = SocketErrorText(platform::net::ToWindowsSocketError(WSAGetLastError()));
  qelv_util::DebugOutput(L"CHalvexCAN::UDPCANEmulator_Error " + text + L"\r\n");
}
