/*
 * Serves HTTP/1.1 on a loopback port chosen by the system and passes each request to a handler.
 * Accept starts one thread per connection, where Serve reads, records and answers requests in turn
 * until the connection ends. Before accepting or reading, threads wait in WaitReadable, which also
 * watches a wake pipe. Stop writes one byte there that is not read back, so it wakes them all.
 * m_lock guards the request and thread lists and is not held while the handler runs.
 */
#include "runtime_client/tests/support/HttpPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace rctest {

namespace {

std::string Lower(std::string text)
{
  // The unsigned parameter matters: tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trim(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection into
// an error instead of a SIGPIPE that would end the process.
void SendAll(int socket, const std::string& data)
{
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<std::size_t>(n);
  }
}

} // namespace

HttpPeer::HttpPeer(Handler handler) : m_handler(std::move(handler))
{
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one, which getsockname reads back below.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(a);
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(m_listener, 16) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
      ::pipe2(m_wake, O_CLOEXEC) != 0)
    return;
  m_port = ntohs(a.sin_port);
  m_acceptor = std::thread([this] { Accept(); });
}

HttpPeer::~HttpPeer()
{
  // The pipe is closed after this, since the threads being joined still poll it.
  Stop();
  if (m_wake[0] >= 0) {
    ::close(m_wake[0]);
    ::close(m_wake[1]);
  }
}

void HttpPeer::Stop()
{
  // Reached when the constructor failed or Stop has already run; there is no thread to end.
  if (!m_acceptor.joinable()) {
    if (m_listener >= 0)
      ::close(m_listener);
    m_listener = -1;
    return;
  }
  m_stopping = true;
  char b = 0;
  (void)!::write(m_wake[1], &b, 1);
  // Once the acceptor has ended, no further connection thread can be added to the list taken
  // below.
  m_acceptor.join();
  ::close(m_listener);
  m_listener = -1;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Joined outside the lock, because Serve takes it to record a request and would otherwise
    // block forever.
    threads.swap(m_threads);
  }
  for (auto& t : threads)
    t.join();
}

std::vector<HttpRequest> HttpPeer::Requests() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_requests;
}

void HttpPeer::ClearRequests()
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_requests.clear();
}

// False means the peer is stopping, even if the socket has data too. An interrupted poll is
// repeated.
bool HttpPeer::WaitReadable(int socket)
{
  pollfd fds[2] = {{socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
  while (::poll(fds, 2, -1) < 0) {
  }
  return !(fds[1].revents & POLLIN);
}

void HttpPeer::Accept()
{
  while (WaitReadable(m_listener)) {
    const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
      continue;
    ++m_connections;
    std::lock_guard<std::mutex> hold(m_lock);
    m_threads.emplace_back([this, c] { Serve(c); });
  }
}

// False on stop, on a closed connection and on an error alike; the callers then drop the
// connection.
bool HttpPeer::ReadMore(int socket, std::string& buffer)
{
  char chunk[4096];
  if (!WaitReadable(socket))
    return false;
  const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
  if (n <= 0)
    return false;
  buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// Bytes beyond the request stay in `buffer` for the next call, so requests sent back to back are
// not lost.
bool HttpPeer::ReadRequest(int socket, std::string& buffer, HttpRequest& request)
{
  std::size_t headEnd;
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!ReadMore(socket, buffer))
      return false;
  const std::string head = buffer.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const auto space1 = first.find(' ');
  const auto space2 = first.find(' ', space1 + 1);
  request.method = first.substr(0, space1);
  // In "PUT /peers/a HTTP/1.1" the spaces are at 3 and 12, so the target is the 8 characters from
  // 4.
  request.target = first.substr(space1 + 1, space2 - space1 - 1);
  // lineEnd points at the line break before the next header. The last header has none after it, so
  // `next` becomes npos and ends the loop.
  while (lineEnd != std::string::npos && lineEnd < head.size()) {
    const std::size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line =
        head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const auto colon = line.find(':');
    if (colon != std::string::npos)
      request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    lineEnd = next;
  }
  const auto length = request.headers.find("content-length");
  const std::size_t bodySize = length == request.headers.end() ? 0 : std::stoul(length->second);
  // Removed first, so the buffer size below counts body bytes alone.
  buffer.erase(0, headEnd + 4);
  while (buffer.size() < bodySize)
    if (!ReadMore(socket, buffer))
      return false;
  request.body = buffer.substr(0, bodySize);
  buffer.erase(0, bodySize);
  return true;
}

void HttpPeer::Serve(int socket)
{
  std::string buffer;
  for (;;) {
    HttpRequest request;
    if (!ReadRequest(socket, buffer, request))
      break;
    // fetch_add returns the count before this request, so of two overlapping requests the later
    // one is marked.
    request.overlapped = m_inFlight.fetch_add(1) > 0;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Recorded before the handler runs, so requests met with silence or a reset are listed too.
      m_requests.push_back(request);
    }
    const HttpReply reply = m_handler(request);
    if (reply.kind == HttpReply::Kind::Silence) {
      // Unanswered until the client closes the connection or the server stops.
      char chunk[256];
      while (WaitReadable(socket) && ::recv(socket, chunk, sizeof chunk, 0) > 0) {
      }
      --m_inFlight;
      break;
    }
    if (reply.kind == HttpReply::Kind::Reset) {
      // Lingering for zero seconds makes close() send a reset instead of an orderly end.
      const linger hard{1, 0};
      ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      --m_inFlight;
      break;
    }
    // Lowered before the answer goes out, so a client that sends its next request right after it
    // is not counted as overlapping.
    --m_inFlight;
    SendAll(socket, "HTTP/1.1 " + std::to_string(reply.status) +
                        " Status\r\nContent-Length: " + std::to_string(reply.body.size()) +
                        "\r\nContent-Type: application/json\r\n\r\n" + reply.body);
  }
  ::close(socket);
}

} // namespace rctest
