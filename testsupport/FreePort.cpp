#include "testsupport/FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testsupport {
namespace {

constexpr std::size_t kMostHeld = 64;
constexpr int kTries = 500;

sockaddr_in AnyAddress(std::uint16_t port)
{
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  return a;
}

// A socket of `type` bound to `port` on every address (port 0: one the system chooses), or -1.
int Bound(int type, std::uint16_t port)
{
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  const sockaddr_in a = AnyAddress(port);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
    return fd;
  if (fd >= 0)
    ::close(fd);
  return -1;
}

bool UdpFree(std::uint16_t port)
{
  const int fd = Bound(SOCK_DGRAM, port);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

// The ports below the system's range for binds to port 0: [first, last].
std::pair<std::uint16_t, std::uint16_t> OwnRange()
{
  int low = 32768, high = 60999;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
  const int last = std::clamp(low - 1, 0, 65535);
  return {static_cast<std::uint16_t>(std::max(last - 16383, 1024)), static_cast<std::uint16_t>(last)};
}

// The kernel's choice, for a system whose range leaves no room below it.
std::uint16_t SystemChosen()
{
  const int fd = Bound(SOCK_DGRAM, 0);
  sockaddr_in a{};
  socklen_t size = sizeof a;
  if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    throw std::runtime_error("no UDP port to be had");
  ::close(fd);
  return ntohs(a.sin_port);
}

struct Held {
  int tcp;
  std::uint16_t port;
};

} // namespace

std::uint16_t FreeUdpPort()
{
  static std::mutex lock;
  static std::vector<Held> held; // oldest first
  static std::mt19937 random{std::random_device{}()};
  std::lock_guard hold(lock);
  if (held.size() >= kMostHeld) {
    for (std::size_t i = 0; i < held.size(); ++i)
      if (UdpFree(held[i].port)) {
        const Held again = held[i];
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        held.push_back(again);
        return again.port;
      }
  }
  const auto [first, last] = OwnRange();
  if (last < first + 256)
    return SystemChosen();
  std::uniform_int_distribution<int> pick(first, last);
  for (int i = 0; i < kTries; ++i) {
    const auto port = static_cast<std::uint16_t>(pick(random));
    const int tcp = Bound(SOCK_STREAM, port);
    if (tcp < 0)
      continue; // held by another test, or in use
    if (!UdpFree(port)) {
      ::close(tcp);
      continue;
    }
    held.push_back({tcp, port});
    return port;
  }
  return SystemChosen();
}

} // namespace testsupport
