#include "platform/net/IcmpSocket.h"

#include "platform/net/Winsock.h"

#include <linux/filter.h>
#include <linux/icmp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

constexpr int kIpHeader = 20;

class SystemIcmpSocket final : public IcmpSocket {
public:
  SystemIcmpSocket(int fd, bool datagram) : m_fd(fd), m_datagram(datagram)
  {
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
      m_wake[0] = m_wake[1] = -1;
  }
  SystemIcmpSocket(const SystemIcmpSocket&) = delete;
  SystemIcmpSocket& operator=(const SystemIcmpSocket&) = delete;
  ~SystemIcmpSocket() override
  {
    Close();
    if (m_fd >= 0)
      ::close(m_fd);
    for (int fd : m_wake) {
      if (fd >= 0)
        ::close(fd);
    }
  }

  bool SetReceiveTimeout(int ms) override
  {
    if (m_fd < 0 || ms < 0)
      return false;
    m_receiveMs = ms;
    return true;
  }

  bool SetSendTimeout(int ms) override
  {
    if (m_fd < 0 || ms < 0)
      return false;
    timeval send{ms / 1000, (ms % 1000) * 1000};
    return ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof(send)) == 0;
  }

  int SendTo(const void* message, int length, std::uint32_t destination) override
  {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(destination);
    const ssize_t n = ::sendto(m_fd, message, static_cast<size_t>(std::max(length, 0)), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      errno = WSAETIMEDOUT;
    return n < 0 ? SOCKET_ERROR : static_cast<int>(n);
  }

  int ReceiveFrom(void* buffer, int length, std::uint32_t& source) override
  {
    if (m_fd < 0 || m_closed) {
      errno = WSAEINTR;
      return SOCKET_ERROR;
    }
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const int ready = WSAPoll(fds, m_wake[0] >= 0 ? 2 : 1, m_receiveMs > 0 ? m_receiveMs : -1);
    if (ready == 0) {
      errno = WSAETIMEDOUT;
      return SOCKET_ERROR;
    }
    if (ready < 0 || m_closed || (fds[1].revents & POLLIN)) {
      errno = WSAEINTR;
      return SOCKET_ERROR;
    }
    const int skip = m_datagram ? kIpHeader : 0;
    if (length < skip) {
      errno = WSAEMSGSIZE;
      return SOCKET_ERROR;
    }
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    char* out = static_cast<char*>(buffer);
    const ssize_t n = ::recvfrom(m_fd, out + skip, static_cast<size_t>(length - skip), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        errno = WSAETIMEDOUT;
      return SOCKET_ERROR;
    }
    source = ntohl(from.sin_addr.s_addr);
    if (m_datagram)
      WriteIpHeader(out, static_cast<int>(n) + kIpHeader, from.sin_addr.s_addr);
    return static_cast<int>(n) + skip;
  }

  void Close() override
  {
    if (m_closed.exchange(true))
      return;
    if (m_wake[1] >= 0) {
      const char b = 0;
      (void)!::write(m_wake[1], &b, 1);
    }
    // The descriptor stays open until the object goes, so a receive on another thread never
    // polls a number the system may already have handed out again.
  }

private:
  static void WriteIpHeader(char* out, int total, std::uint32_t sourceNetworkOrder)
  {
    std::memset(out, 0, kIpHeader);
    out[0] = 0x45; // version 4, 5 words
    out[2] = static_cast<char>((total >> 8) & 0xFF);
    out[3] = static_cast<char>(total & 0xFF);
    out[8] = 64; // time to live
    out[9] = IPPROTO_ICMP;
    std::memcpy(out + 12, &sourceNetworkOrder, 4);
  }

  int m_fd;
  bool m_datagram;
  int m_wake[2] = {-1, -1};
  int m_receiveMs = 0;
  std::atomic<bool> m_closed{false};
};

// Lets through only the datagrams whose ICMP identifier (bytes 4 and 5 behind the IPv4 header)
// holds the bytes of `identifier` as the caller stores it in its messages.
bool AcceptOnlyIdentifier(int fd, std::uint16_t identifier)
{
  unsigned char bytes[2];
  std::memcpy(bytes, &identifier, 2);
  sock_filter code[] = {
      BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0), // X = the IPv4 header's length
      BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),  // the identifier, first byte high
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(bytes[0] << 8 | bytes[1]), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF),
      BPF_STMT(BPF_RET | BPF_K, 0),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
  return ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof(program)) == 0;
}

} // namespace

std::unique_ptr<IcmpSocket> OpenIcmpSocket(std::uint16_t identifier)
{
  int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd >= 0) {
    icmp_filter filter{};
    filter.data = ~(1u << ICMP_ECHOREPLY); // the bits of the types that are blocked
    if (::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof(filter)) != 0 || !AcceptOnlyIdentifier(fd, identifier)) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return nullptr;
    }
    // A raw socket takes every ICMP message from the moment it exists: what came before its
    // filters were set (another program's echo replies) is dropped, so that only replies with
    // the caller's identifier ever reach it.
    char stale[1500];
    while (::recv(fd, stale, sizeof stale, MSG_DONTWAIT) >= 0) {
    }
    return std::make_unique<SystemIcmpSocket>(fd, false);
  }
  const int rawError = errno;
  fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    errno = rawError;
    return nullptr;
  }
  // The kernel writes the bound port's bytes into the identifier field of every request and
  // delivers only the replies that carry them: bound to the identifier's bytes as the caller
  // stores them, requests and replies hold what the caller expects.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  std::memcpy(&local.sin_port, &identifier, 2);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local));
  return std::make_unique<SystemIcmpSocket>(fd, true);
}

} // namespace platform::net
