#include "dovrel/mc/UdpDataReceiver.h"

#include "platform/net/Winsock.h"
#include "runtime_client/PortPacket.h"

#include <exception>

namespace mc {

UdpDataReceiver::UdpDataReceiver(Dispatcher dispatcher, int selectMs)
    : m_dispatcher(std::move(dispatcher)), m_selectMs(selectMs)
{
}

UdpDataReceiver::~UdpDataReceiver()
{
  Stop();
}

bool UdpDataReceiver::Start()
{
  Stop();
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET)
    return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(m_localPort.load());
  socklen_t length = sizeof local;
  if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
      getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR) {
    closesocket(s);
    return false;
  }
  m_socket = s;
  m_boundPort = ntohs(local.sin_port);
  m_stop = false;
  m_thread = std::thread([this] { Receive(); });
  return true;
}

void UdpDataReceiver::Stop()
{
  m_stop = true;
  if (m_thread.joinable()) {
    // An empty datagram to its own port ends the thread's wait at once, so a stop does not wait
    // out the rest of it; should it be lost, the wait's own limit still ends it.
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    self.sin_port = htons(m_boundPort.load());
    sendto(m_socket, "", 0, 0, reinterpret_cast<sockaddr*>(&self), sizeof self);
    m_thread.join();
  }
  if (m_socket != -1)
    closesocket(m_socket);
  m_socket = -1;
  m_boundPort = 0;
}

void UdpDataReceiver::Receive()
{
  // Records are read whole (the runtime client frames up to one IPv4 datagram), so a long
  // record is never cut short.
  std::vector<std::uint8_t> buffer(McLib::kMaxDatagramSize);
  while (!m_stop) {
    // A poll, not a select: a descriptor above the select set's size is waited on as well.
    WSAPOLLFD wait{};
    wait.fd = m_socket;
    wait.events = POLLIN;
    const int ready = WSAPoll(&wait, 1, m_selectMs);
    if (ready > 0 && (wait.revents & POLLERR)) {
      int error = 0; // read, which clears it, so the next wait does not end at once again
      socklen_t length = sizeof error;
      getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
      continue;
    }
    if (ready <= 0 || !(wait.revents & POLLIN))
      continue;
    const ssize_t size = recvfrom(m_socket, buffer.data(), buffer.size(), 0, nullptr, nullptr);
    if (size < static_cast<ssize_t>(kMinimumDatagram))
      continue;
    // A datagram whose handling throws is dropped; the next one is read as usual.
    try {
      if (m_dispatcher)
        m_dispatcher(buffer.data(), static_cast<std::size_t>(size));
    } catch (const std::exception&) {
    }
  }
}

void UdpDataSender::SetDestination(const std::string& address, std::uint16_t port)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_address = address;
  m_port = port;
}

std::uint16_t UdpDataSender::Port()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_port;
}

bool UdpDataSender::Open()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_socket != -1)
    closesocket(m_socket);
  m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (m_socket == INVALID_SOCKET)
    return false;
  const int on = 1;
  if (setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == SOCKET_ERROR) {
    closesocket(m_socket);
    m_socket = -1;
    return false;
  }
  return true;
}

void UdpDataSender::Close()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_socket != -1)
    closesocket(m_socket);
  m_socket = -1;
}

bool UdpDataSender::Send(const std::vector<std::uint8_t>& bytes)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (bytes.empty() || m_socket == -1)
    return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(m_port);
  if (inet_pton(AF_INET, m_address.c_str(), &to.sin_addr) != 1)
    return false;
  return sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(bytes.size());
}

} // namespace mc
