// An HTTP/1.1 server on 127.0.0.1 (a port the system chooses) for the tests of HTTP clients: it
// records every request (method, target, headers, body) and answers each with what the test's
// responder returns: a status with a body, or silence (the connection stays open and unanswered
// until the server stops). One connection at a time, one request per connection.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpTestRequest {
  std::string method;
  std::string target; // path and query as sent
  std::map<std::string, std::string> headers; // names in lower case
  std::string body;
};

struct HttpTestReply {
  int status = 200;
  std::string body;
  bool silent = false; // accept the request and never answer
  // The body is sent this many times over (a reply far larger than the server holds), until
  // the client stops reading.
  std::size_t repeat = 1;
  bool announceLength = true; // false: no Content-Length, the body ends when the connection closes
};

class HttpTestServer {
public:
  using Responder = std::function<HttpTestReply(const HttpTestRequest&)>;

  explicit HttpTestServer(Responder responder) : m_responder(std::move(responder))
  {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    m_port = ntohs(a.sin_port);
    ::pipe2(m_wake, O_CLOEXEC);
    m_thread = std::thread([this] { Serve(); });
  }
  ~HttpTestServer() { Stop(); }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return m_port; }

  void Stop()
  {
    if (!m_thread.joinable())
      return;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stopping = true;
    }
    m_changed.notify_all();
    char b = 0;
    (void)!::write(m_wake[1], &b, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
  }

  std::vector<HttpTestRequest> Requests() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
  }

private:
  // Waits for the socket to be readable or the server to stop; false when it stops.
  bool WaitReadable(int fd)
  {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    return ::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN);
  }

  void Serve()
  {
    while (WaitReadable(m_listener)) {
      const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0)
        continue;
      HttpTestRequest request;
      if (Read(c, request)) {
        {
          std::lock_guard<std::mutex> hold(m_lock);
          m_requests.push_back(request);
        }
        const HttpTestReply reply = m_responder(request);
        if (reply.silent) {
          std::unique_lock<std::mutex> hold(m_lock);
          m_changed.wait(hold, [this] { return m_stopping; });
        } else {
          Answer(c, reply);
        }
      }
      ::close(c);
    }
  }

  static void Answer(int c, const HttpTestReply& reply)
  {
    const std::string length =
        reply.announceLength ? "Content-Length: " + std::to_string(reply.body.size() * reply.repeat) + "\r\n"
                             : "";
    const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\n" + length +
                             "Content-Type: application/json\r\nConnection: close\r\n\r\n";
    bool sent = ::send(c, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
    for (std::size_t i = 0; sent && i < reply.repeat; ++i)
      sent = ::send(c, reply.body.data(), reply.body.size(), MSG_NOSIGNAL) ==
             static_cast<ssize_t>(reply.body.size());
  }

  bool Read(int c, HttpTestRequest& request)
  {
    std::string data;
    char chunk[4096];
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      if (!WaitReadable(c))
        return false;
      const ssize_t n = ::recv(c, chunk, sizeof(chunk), 0);
      if (n <= 0)
        return false;
      data.append(chunk, static_cast<std::size_t>(n));
      // A request line starts with a method in capitals: anything else (a TLS client's hello on
      // this plain port) is answered as a plain server answers it, with 400 and a close.
      if (!std::isupper(static_cast<unsigned char>(data[0]))) {
        static const std::string refusal = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n";
        ::send(c, refusal.data(), refusal.size(), MSG_NOSIGNAL);
        return false;
      }
    }
    const std::string head = data.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const std::size_t s1 = first.find(' ');
    const std::size_t s2 = first.find(' ', s1 + 1);
    request.method = first.substr(0, s1);
    request.target = first.substr(s1 + 1, s2 - s1 - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
      const std::size_t next = head.find("\r\n", lineEnd + 2);
      const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers[name] = value;
      }
      lineEnd = next;
    }
    const std::size_t length =
        request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < length) {
      if (!WaitReadable(c))
        return false;
      const ssize_t n = ::recv(c, chunk, sizeof(chunk), 0);
      if (n <= 0)
        return false;
      request.body.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }

  Responder m_responder;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  int m_port = 0;
  std::thread m_thread;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_stopping = false;
  std::vector<HttpTestRequest> m_requests;
};

} // namespace testsupport
