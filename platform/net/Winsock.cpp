/*
 * Answers Winsock calls with POSIX ones, keeping the thread's `errno` as the socket error, and can
 * cut short a wait for input when a registered seam knows the peer has gone quiet. `WSAPoll` looks
 * up the seam by the socket's loopback peer port and then polls in short slices, asking the seam
 * before each; other waits go to a plain `poll` that survives interruptions. The seam map is
 * shared by all threads under one mutex, with an atomic count beside it so that sockets pay almost
 * nothing while no seam is installed.
 */
#include "platform/net/Winsock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
  if (data) {
    std::memset(data, 0, sizeof(*data));
    data->wVersion = versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    // The copy stops one byte short of the array, so the zero left by the memset above always ends
    // the string.
    std::strncpy(data->szDescription, "POSIX sockets", sizeof(data->szDescription) - 1);
    std::strncpy(data->szSystemStatus, "Running", sizeof(data->szSystemStatus) - 1);
    data->iMaxSockets = 0;
    data->iMaxUdpDg = 0;
  }
  return 0;
}

int WSACleanup()
{
  return 0;
}

int WSAGetLastError()
{
  return errno;
}

void WSASetLastError(int error)
{
  errno = error;
}

int closesocket(SOCKET s)
{
  if (s < 0) {
    errno = EBADF;
    return SOCKET_ERROR;
  }
  // close() releases the descriptor even when it reports EINTR; retrying could close a
  // descriptor another thread has just been given.
  if (::close(s) != 0 && errno != EINTR)
    return SOCKET_ERROR;
  return 0;
}

int ioctlsocket(SOCKET s, long command, u_long* arg)
{
  if (!arg) {
    errno = EFAULT;
    return SOCKET_ERROR;
  }
  if (static_cast<unsigned long>(command) == static_cast<unsigned long>(FIONBIO)) {
    int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0)
      return SOCKET_ERROR;
    // Only the non-blocking bit changes; the other status flags read above are written back as
    // they were.
    flags = *arg ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(s, F_SETFL, flags) == 0 ? 0 : SOCKET_ERROR;
  }
  if (static_cast<unsigned long>(command) == static_cast<unsigned long>(FIONREAD)) {
    // The ioctl writes an int, while `u_long` can be wider, so the count goes through a local of
    // the right size.
    int waiting = 0;
    if (::ioctl(s, FIONREAD, &waiting) != 0)
      return SOCKET_ERROR;
    *arg = static_cast<u_long>(waiting);
    return 0;
  }
  errno = EINVAL;
  return SOCKET_ERROR;
}

namespace {

using Clock = std::chrono::steady_clock;

// Rounded up: a wait never ends before its deadline.
int MillisLeft(Clock::time_point deadline)
{
  // With 0.3 ms left this gives 1, where truncation would give 0 and make callers poll without
  // waiting. A passed deadline gives 0, since a negative value would make `poll` wait for good.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// poll(), resumed after an interruption for the time that is left.
int PollResuming(LPWSAPOLLFD fds, ULONG count, INT timeout)
{
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout < 0 ? 0 : timeout);
  int wait = timeout;
  for (;;) {
    int n = ::poll(fds, count, wait);
    if (n >= 0)
      return n;
    if (errno != EINTR)
      return SOCKET_ERROR;
    // A 100 ms wait interrupted after 30 ms goes on with 70; a negative time-out stays as it is
    // and has no use for the deadline.
    if (timeout >= 0)
      wait = MillisLeft(deadline);
  }
}

using Seam = platform::net::SocketPeerSeam;

std::mutex g_seamLock;
// Mirrors the map's size so that `SeamOf` can skip the system call and the lock when it is 0.
std::atomic<int> g_seamCount{0};

std::map<std::uint16_t, std::shared_ptr<Seam>>& Seams()
{
  static std::map<std::uint16_t, std::shared_ptr<Seam>> seams;
  return seams;
}

// The seam of the loopback port `fd` is connected to, if it has one.
std::shared_ptr<Seam> SeamOf(int fd)
{
  if (g_seamCount.load() == 0)
    return nullptr;
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
      peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
    return nullptr;
  std::lock_guard<std::mutex> guard(g_seamLock);
  const auto found = Seams().find(ntohs(peer.sin_port));
  // The returned pointer shares ownership, so the seam outlives its removal from the map by
  // another thread while a wait still uses it.
  return found == Seams().end() ? nullptr : found->second;
}

// The wait for input on one socket whose far end the seam knows.
int PollBeside(Seam& seam, LPWSAPOLLFD fd, INT timeout)
{
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
  for (;;) {
    const int left = MillisLeft(deadline);
    // Asked before polling, so bytes that were already queued when the seam says Silent are still
    // found by the poll below.
    const Seam::FarEnd farEnd = seam.Silence();
    if (farEnd == Seam::FarEnd::Unknown)
      return PollResuming(fd, 1, left);
    const bool silent = farEnd == Seam::FarEnd::Silent;
    // With 500 ms left, a busy peer is polled for 1 ms and a silent one for 2; with 1 ms left both
    // get 1.
    const int ready = PollResuming(fd, 1, std::min(left, silent ? platform::net::kSocketQuietPauseMs : 1));
    if (ready != 0 || silent || MillisLeft(deadline) == 0)
      return ready;
  }
}

} // namespace

int WSAPoll(LPWSAPOLLFD fds, ULONG count, INT timeout)
{
  // Zero and endless time-outs skip the seam, as do waits on several sockets.
  if (timeout > 0 && count == 1 && (fds[0].events & POLLIN) != 0)
    if (const std::shared_ptr<Seam> seam = SeamOf(fds[0].fd))
      return PollBeside(*seam, fds, timeout);
  return PollResuming(fds, count, timeout);
}

namespace platform::net {

int ToWindowsSocketError(int posixError)
{
  struct Pair {
    int posix;
    int windows;
  };
  static constexpr Pair kTable[] = {
      {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
      {EINVAL, 10022},       {EMFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
      {EALREADY, 10037},     {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
      {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},
      {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
      {ENETUNREACH, 10051},  {ENETRESET, 10052},    {ECONNABORTED, 10053},    {ECONNRESET, 10054},
      {ENOBUFS, 10055},      {EISCONN, 10056},      {ENOTCONN, 10057},        {ETIMEDOUT, 10060},
      {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065},
  };
  if (posixError == 0)
    return 0;
  // POSIX lets the two codes differ, and the table lists only one of them.
  if (posixError == EAGAIN)
    posixError = EWOULDBLOCK;
  for (const Pair& p : kTable)
    if (p.posix == posixError)
      return p.windows;
  return 10022;
}

SocketPeerSeam::FarEnd PeerFarEnd(SOCKET s)
{
  // `SeamOf` has released the lock by the time `Silence` runs, so a slow seam does not hold up
  // other lookups.
  const std::shared_ptr<Seam> seam = s == INVALID_SOCKET ? nullptr : SeamOf(s);
  return seam ? seam->Silence() : SocketPeerSeam::FarEnd::Unknown;
}

void SetSocketPeerSeam(std::uint16_t port, std::shared_ptr<SocketPeerSeam> seam)
{
  std::lock_guard<std::mutex> guard(g_seamLock);
  if (seam)
    Seams()[port] = std::move(seam);
  else
    Seams().erase(port);
  // Stored while the lock is still held, so that concurrent installs cannot leave a count that
  // disagrees with the map.
  g_seamCount.store(static_cast<int>(Seams().size()));
}

} // namespace platform::net
