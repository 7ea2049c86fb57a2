#include "platform/net/Winsock.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
  if (data) {
    std::memset(data, 0, sizeof(*data));
    data->wVersion = versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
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
    flags = *arg ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(s, F_SETFL, flags) == 0 ? 0 : SOCKET_ERROR;
  }
  if (static_cast<unsigned long>(command) == static_cast<unsigned long>(FIONREAD)) {
    int waiting = 0;
    if (::ioctl(s, FIONREAD, &waiting) != 0)
      return SOCKET_ERROR;
    *arg = static_cast<u_long>(waiting);
    return 0;
  }
  errno = EINVAL;
  return SOCKET_ERROR;
}

int WSAPoll(LPWSAPOLLFD fds, ULONG count, INT timeout)
{
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout < 0 ? 0 : timeout);
  int wait = timeout;
  for (;;) {
    int n = ::poll(fds, count, wait);
    if (n >= 0)
      return n;
    if (errno != EINTR)
      return SOCKET_ERROR;
    if (timeout >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
  }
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
  if (posixError == EAGAIN)
    posixError = EWOULDBLOCK;
  for (const Pair& p : kTable)
    if (p.posix == posixError)
      return p.windows;
  return 10022;
}

} // namespace platform::net
