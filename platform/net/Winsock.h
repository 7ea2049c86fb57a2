// Winsock on POSIX sockets.
//
// The Berkeley calls Winsock shares with POSIX (socket, bind, connect, sendto, recvfrom,
// setsockopt, getsockopt, getsockname, htons ...) are the system's own: this header brings
// their declarations in and adds what only Winsock has: the SOCKET handle type with
// INVALID_SOCKET and SOCKET_ERROR, closesocket, ioctlsocket, WSAPoll, the thread's last socket
// error and the library start-up calls.
//
// Error numbers: WSAGetLastError returns the POSIX errno value, and the WSAE* names below are
// defined as those values, so code compares errors by their Winsock names while the numbers
// stay the system's. Where a socket error code leaves a library (shown to a user, stored or
// sent), convert it with platform::net::ToWindowsSocketError, which gives the Windows number.
//
// Sockets need no start-up here: WSAStartup fills WSADATA for version 2.2 and returns 0, and
// WSACleanup returns 0.
#pragma once

#include "platform/base/WinTypes.h"

#include <arpa/inet.h>
#include <cstdint>
#include <memory>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

using SOCKET = int;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)

// The Winsock error names, with the values of the errno codes they stand for.
#define WSAEINTR EINTR
#define WSAEBADF EBADF
#define WSAEACCES EACCES
#define WSAEFAULT EFAULT
#define WSAEINVAL EINVAL
#define WSAEMFILE EMFILE
#define WSAEWOULDBLOCK EWOULDBLOCK
#define WSAEINPROGRESS EINPROGRESS
#define WSAEALREADY EALREADY
#define WSAENOTSOCK ENOTSOCK
#define WSAEDESTADDRREQ EDESTADDRREQ
#define WSAEMSGSIZE EMSGSIZE
#define WSAEPROTOTYPE EPROTOTYPE
#define WSAENOPROTOOPT ENOPROTOOPT
#define WSAEPROTONOSUPPORT EPROTONOSUPPORT
#define WSAEOPNOTSUPP EOPNOTSUPP
#define WSAEAFNOSUPPORT EAFNOSUPPORT
#define WSAEADDRINUSE EADDRINUSE
#define WSAEADDRNOTAVAIL EADDRNOTAVAIL
#define WSAENETDOWN ENETDOWN
#define WSAENETUNREACH ENETUNREACH
#define WSAENETRESET ENETRESET
#define WSAECONNABORTED ECONNABORTED
#define WSAECONNRESET ECONNRESET
#define WSAENOBUFS ENOBUFS
#define WSAEISCONN EISCONN
#define WSAENOTCONN ENOTCONN
#define WSAETIMEDOUT ETIMEDOUT
#define WSAECONNREFUSED ECONNREFUSED
#define WSAEHOSTUNREACH EHOSTUNREACH

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
// The calling thread's last socket error (errno).
int WSAGetLastError();
void WSASetLastError(int error);

// Closes the socket; 0 or SOCKET_ERROR.
int closesocket(SOCKET s);
// FIONBIO switches non-blocking mode on (*arg != 0) or off; FIONREAD gives the bytes waiting.
int ioctlsocket(SOCKET s, long command, u_long* arg);

using WSAPOLLFD = pollfd;
using LPWSAPOLLFD = pollfd*;
// Waits up to `timeout` ms (negative: for good) for an event on any of the sockets; returns
// the number of sockets with events, 0 on time-out, SOCKET_ERROR on failure. An interrupted
// wait is resumed for the time that is left. A wait for input on one socket connected to a
// loopback port with a peer seam (below) asks the seam where the far end stands.
int WSAPoll(LPWSAPOLLFD fds, ULONG count, INT timeout);

namespace platform::net {

// The Windows number of a socket error (errno value), for codes that leave a library;
// 0 stays 0 and an errno without a Winsock counterpart gives WSAEINVAL's Windows number.
int ToWindowsSocketError(int posixError);

// Where the far end of a loopback connection stands (a test's peer, which knows it), for a wait
// for input that would otherwise run its whole time-out on a peer that has nothing more to say.
class SocketPeerSeam {
public:
  virtual ~SocketPeerSeam() = default;
  // Busy (answering, or bytes on their way) looks again after a millisecond; Silent ends the
  // wait as timed out after the quiet pause; Unknown waits the time-out out.
  enum class FarEnd { Unknown, Busy, Silent };
  virtual FarEnd Silence() = 0;
};

// How long a wait for input on a silent peer still waits before it ends as timed out.
constexpr int kSocketQuietPauseMs = 2;

// Installs `seam` for sockets connected to 127.0.0.1:`port` (host order); null removes it.
void SetSocketPeerSeam(std::uint16_t port, std::shared_ptr<SocketPeerSeam> seam);

// Where the far end of the connected socket `s` stands, by the seam of the loopback port it is
// connected to; Unknown when that port has none (or `s` is not such a socket). For a client
// that waits for input through another library's loop rather than through WSAPoll.
SocketPeerSeam::FarEnd PeerFarEnd(SOCKET s);

} // namespace platform::net
