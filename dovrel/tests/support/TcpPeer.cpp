/*
 * Runs a loopback server on one thread that polls a stop event, a control event and the listening
 * socket, and hands each accepted connection to the session callback. Sessions block in Link,
 * whose waits also poll the stop event, so the destructor can end them. The listener is closed on
 * that same thread, at the request of StopListening. When silence reporting is on, Link tells the
 * shared report which descriptor it waits on, and the transport's side queries that report through
 * the registered seam.
 */
#include "dovrel/tests/support/TcpPeer.h"
#include "platform/net/Winsock.h"
#include "testsupport/SendAtOnce.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The zeroed address leaves the port at 0, so bind picks a free one and getsockname reads it back
// for the caller.
int Listen(std::uint16_t& port)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = TcpPeer::Address();
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no loopback listener");
  port = ntohs(address.sin_port);
  return fd;
}

void Signal(int fd)
{
  const std::uint64_t one = 1;
  (void)!::write(fd, &one, sizeof one);
}

} // namespace

// The peer's side of the transport's waits: silent while a reporting session waits for input
// with nothing readable on its connection and nothing waiting on the listener.
class TcpPeer::SilenceReport : public platform::net::SocketPeerSeam {
public:
  SilenceReport(int from, int listener) : from_(from), listener_(listener) {}
  FarEnd Silence() override
  {
    std::lock_guard hold(lock_);
    // No session is waiting, or the current connection comes before the first one to report: with
    // from_ 2, connection 1 is Busy throughout.
    if (waiting_ < 0 || connection_ < from_)
      return FarEnd::Busy;
    pollfd fds[2] = {{waiting_, POLLIN, 0}, {listener_, POLLIN, 0}};
    // The zero time-out makes this a snapshot. A closed connection also counts as an event, so it
    // gives Busy.
    return ::poll(fds, listener_ >= 0 ? 2 : 1, 0) == 0 ? FarEnd::Silent : FarEnd::Busy;
  }
  void Waiting(int fd, int connection)
  {
    std::lock_guard hold(lock_);
    waiting_ = fd;
    connection_ = connection;
  }
  void ListenerGone()
  {
    std::lock_guard hold(lock_);
    listener_ = -1;
  }

private:
  std::mutex lock_;
  const int from_;
  int listener_;
  int waiting_ = -1;
  int connection_ = 0;
};

std::uint32_t TcpPeer::Address()
{
  return htonl(INADDR_LOOPBACK);
}

std::uint16_t TcpPeer::RefusingPort()
{
  std::uint16_t port = 0;
  ::close(Listen(port));
  return port;
}

TcpPeer::TcpPeer(Session session)
    : session_(std::move(session)), stop_(::eventfd(0, EFD_CLOEXEC)),
      control_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
  listener_ = Listen(port_);
  thread_ = std::thread([this] { Run(); });
}

TcpPeer::~TcpPeer()
{
  // Nothing reads stop_, so it stays readable and ends every later poll as well. The join must
  // precede the closes below, because the thread still uses these descriptors.
  Signal(stop_);
  thread_.join();
  if (silence_) {
    platform::net::SetSocketPeerSeam(port_, nullptr);
    silence_->ListenerGone();
  }
  if (listener_ >= 0)
    ::close(listener_);
  ::close(stop_);
  ::close(control_);
}

void TcpPeer::ReportSilenceFrom(int connection)
{
  std::lock_guard hold(lock_);
  silence_ = std::make_shared<SilenceReport>(connection, listener_);
  platform::net::SetSocketPeerSeam(port_, silence_);
}

void TcpPeer::Waiting(int fd)
{
  std::lock_guard hold(lock_);
  if (silence_)
    silence_->Waiting(fd, connections_.load());
}

void TcpPeer::StopListening()
{
  Signal(control_);
  std::unique_lock lock(lock_);
  // Run handles the request only between sessions, so this blocks until a running session returns.
  changed_.wait(lock, [this] { return !listening_; });
}

void TcpPeer::Run()
{
  for (;;) {
    // The listener comes last so that a count of 2 leaves it out once it is closed.
    pollfd fds[3] = {{stop_, POLLIN, 0}, {control_, POLLIN, 0}, {listener_, POLLIN, 0}};
    if (::poll(fds, listener_ >= 0 ? 3 : 2, -1) < 0)
      continue;
    if (fds[0].revents)
      return;
    if (fds[1].revents) {
      // Reading resets the event's counter; otherwise the next poll would return at once, again
      // and again.
      std::uint64_t count = 0;
      (void)!::read(control_, &count, sizeof count);
      std::lock_guard lock(lock_);
      if (silence_)
        silence_->ListenerGone();
      ::close(listener_);
      listener_ = -1;
      listening_ = false;
      changed_.notify_all();
      // The results in fds predate the close, so poll afresh instead of accepting.
      continue;
    }
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    testsupport::SendAtOnce(fd);
    ++connections_;
    Link link(fd, stop_, this);
    session_(link);
    link.Close();
  }
}

bool TcpPeer::Link::WaitReadable()
{
  if (fd_ < 0)
    return false;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
  if (owner_)
    owner_->Waiting(fd_);
  while (::poll(fds, 2, -1) < 0) {
  }
  if (owner_)
    owner_->Waiting(-1);
  // Stop wins even when input has arrived too.
  return fds[1].revents == 0;
}

bool TcpPeer::Link::ReadMore()
{
  if (!WaitReadable())
    return false;
  char buffer[4096];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  // Zero is the other side's orderly close, a negative value an error; both end the reading.
  if (n <= 0)
    return false;
  heard_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool TcpPeer::Link::ReadUntil(const std::string& needle, std::string* taken)
{
  for (;;) {
    const auto at = heard_.find(needle);
    if (at != std::string::npos) {
      if (taken != nullptr)
        *taken = heard_.substr(0, at + needle.size());
      // Bytes after the needle stay for the next call: with "OK;AB" heard, the needle ";" takes
      // "OK;" and leaves "AB".
      heard_.erase(0, at + needle.size());
      return true;
    }
    if (!ReadMore())
      return false;
  }
}

bool TcpPeer::Link::WaitClosed()
{
  while (ReadMore()) {
  }
  // ReadMore fails for a stop as well as for a close, so the stop event is checked to tell them
  // apart.
  return fd_ >= 0 && !Stopping();
}

bool TcpPeer::Link::Stopping() const
{
  pollfd stop{stop_, POLLIN, 0};
  return ::poll(&stop, 1, 0) > 0;
}

bool TcpPeer::Link::Write(const std::string& bytes)
{
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE.
  return fd_ >= 0 &&
         ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void TcpPeer::Link::Close()
{
  if (fd_ >= 0)
    ::close(fd_);
  // Run closes the link again after the session, and the -1 makes that second call harmless.
  fd_ = -1;
}
