#include "platform/net/HttpClient.h"
#include "platform/net/Winsock.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::net::HttpLimits;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::net::SendHttpRequest;
using testsupport::HttpTestReply;
using testsupport::HttpTestRequest;
using testsupport::HttpTestServer;

namespace {

HttpRequest To(const HttpTestServer& server, const char* method, const char* path)
{
  HttpRequest r;
  r.method = method;
  r.host = "127.0.0.1";
  r.port = server.Port();
  r.path = path;
  return r;
}

// A port nothing listens on: one the system gave out and took back.
int ClosedPort()
{
  HttpTestServer s([](const HttpTestRequest&) { return HttpTestReply{}; });
  const int port = s.Port();
  s.Stop();
  return port;
}

// The seam of a server that never answers: busy until it holds the request (the request is on its
// way), silent from then on. Installed for the server's port while the object lives.
class HeldRequestSeam : public platform::net::SocketPeerSeam {
public:
  explicit HeldRequestSeam(const HttpTestServer& server) : m_server(server) {}
  FarEnd Silence() override
  {
    ++asks;
    return m_server.Requests().empty() ? FarEnd::Busy : FarEnd::Silent;
  }
  std::atomic<int> asks{0};

private:
  const HttpTestServer& m_server;
};

struct ScopedPeerSeam {
  ScopedPeerSeam(int port, std::shared_ptr<platform::net::SocketPeerSeam> seam)
      : port(static_cast<std::uint16_t>(port))
  {
    platform::net::SetSocketPeerSeam(this->port, std::move(seam));
  }
  ~ScopedPeerSeam() { platform::net::SetSocketPeerSeam(port, nullptr); }
  const std::uint16_t port;
};

// The local ports of this machine's IPv4 sockets still waiting for the answer to their connect
// to 127.0.0.1:`port`.
std::vector<int> ConnectingTo(int port)
{
  char remote[32];
  std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
  std::vector<int> local;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line); // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, from, to, state;
    fields >> slot >> from >> to >> state;
    if (state == "02" && to == remote) // SYN_SENT
      local.push_back(static_cast<int>(std::stoul(from.substr(from.find(':') + 1), nullptr, 16)));
  }
  return local;
}

// A server whose accept queue is full while the first connection attempt to it is made, so that
// attempt's connect goes unanswered until its time-out; once that attempt is given up, it takes
// the queued connection off and answers the next one with 200 "ok".
class LateListener {
public:
  LateListener()
  {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // A backlog of 0 holds one connection: the filler's.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(m_filler, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      return;
    // A listening socket's TCP_INFO gives its accept queue's length as the unacknowledged count.
    const bool full = testsupport::WaitFor(
        [this] {
          tcp_info info{};
          socklen_t size = sizeof info;
          return ::getsockopt(m_listener, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_unacked >= 1;
        },
        std::chrono::seconds(10));
    if (full)
      m_port = ntohs(a.sin_port);
  }
  ~LateListener()
  {
    ::shutdown(m_listener, SHUT_RDWR); // wakes an accept that waits for a connection never made
    if (m_thread.joinable())
      m_thread.join();
    ::close(m_listener);
    if (m_filler >= 0)
      ::close(m_filler);
  }
  int Port() const { return m_port; }

  void Start()
  {
    m_thread = std::thread([this] {
      int first = 0;
      if (!testsupport::WaitFor(
              [&] {
                const auto now = ConnectingTo(m_port);
                if (!now.empty())
                  first = now.front();
                return first != 0;
              },
              std::chrono::seconds(10), std::chrono::milliseconds(1)))
        return;
      if (!testsupport::WaitFor(
              [&] {
                for (int local : ConnectingTo(m_port))
                  if (local == first)
                    return false;
                return true;
              },
              std::chrono::seconds(10), std::chrono::milliseconds(1)))
        return;
      const int queued = ::accept(m_listener, nullptr, nullptr);
      if (queued < 0)
        return;
      ::close(queued);
      const int next = ::accept(m_listener, nullptr, nullptr);
      if (next < 0)
        return;
      std::string head;
      char buffer[1024];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(next, buffer, sizeof buffer);
        if (n <= 0)
          break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      (void)!::write(next, reply.data(), reply.size());
      ::close(next);
    });
  }

private:
  int m_listener = -1;
  int m_filler = -1;
  int m_port = 0;
  std::thread m_thread;
};

} // namespace

TEST(HttpClient, PostSendsHeadersAndBodyAndReturnsStatusAndBody)
{
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply{404, "{\"gone\":\"yes\"}"}; });
  HttpRequest request = To(server, "POST", "/register_client");
  request.headers = {"Content-Type: application/json", "Accept: application/json"};
  request.body = "{\"a\":\"b\"}";
  HttpResponse response;
  ASSERT_TRUE(SendHttpRequest(request, HttpLimits{}, response));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "{\"gone\":\"yes\"}");
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/register_client");
  EXPECT_EQ(seen[0].body, "{\"a\":\"b\"}");
  EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(seen[0].headers.count("user-agent"), 0u);
  EXPECT_EQ(seen[0].headers.count("expect"), 0u);
}

TEST(HttpClient, GetSendsNoBody)
{
  HttpTestServer server([](const HttpTestRequest&) { return HttpTestReply{200, ""}; });
  HttpResponse response;
  ASSERT_TRUE(SendHttpRequest(To(server, "GET", "/q?token=a%2Db"), HttpLimits{}, response));
  EXPECT_EQ(response.status, 200);
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/q?token=a%2Db");
  EXPECT_TRUE(seen[0].body.empty());
}

TEST(HttpClient, FailsWithoutConnectionOrAnswer)
{
  HttpRequest closed;
  closed.host = "127.0.0.1";
  closed.port = ClosedPort();
  HttpLimits limits;
  limits.connectAttempts = 3;
  limits.connectBackoffMs = 0;
  HttpResponse response;
  EXPECT_FALSE(SendHttpRequest(closed, limits, response));

  // A server that holds the request and says, through its port's seam, that it will send
  // nothing: the exchange ends as its receive time-out would, without waiting it out.
  HttpTestServer silent([](const HttpTestRequest&) { return HttpTestReply{200, "", true}; });
  limits.receiveTimeoutMs = 20000;
  {
    auto seam = std::make_shared<HeldRequestSeam>(silent);
    const ScopedPeerSeam installed(silent.Port(), seam);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendHttpRequest(To(silent, "POST", "/x"), limits, response));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "the silent peer ends the wait";
    EXPECT_GT(seam->asks.load(), 0);
  }
  silent.Stop();
  EXPECT_EQ(silent.Requests().size(), 1u);
  EXPECT_EQ(response.status, 0) << "a failed request leaves the response as it was";

  // Without a seam the receive time-out itself ends the wait (a few milliseconds here).
  HttpTestServer unknown([](const HttpTestRequest&) { return HttpTestReply{200, "", true}; });
  limits.receiveTimeoutMs = 5;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendHttpRequest(To(unknown, "POST", "/x"), limits, response));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

TEST(HttpClient, HttpsRefusesAServerWithoutAValidCertificate)
{
  HttpTestServer plain([](const HttpTestRequest&) { return HttpTestReply{200, "{}"}; });
  HttpLimits limits;
  limits.scheme = "https";
  limits.receiveTimeoutMs = 2000;
  HttpResponse response;
  EXPECT_FALSE(SendHttpRequest(To(plain, "GET", "/"), limits, response));
  limits.scheme = "ftp";
  EXPECT_FALSE(SendHttpRequest(To(plain, "GET", "/"), limits, response)) << "only http and https";
}

TEST(HttpClient, BodyBeyondTheLimitFailsTheRequest)
{
  struct Case {
    std::size_t bytes;
    std::size_t repeat;
    bool announced; // with a Content-Length
    bool completes;
  };
  const Case cases[] = {
      {1000, 1, true, true},          {1000, 1, false, true}, {1001, 1, true, false},
      {1001, 1, false, false},        {0, 1, false, true},    {4096, 64 * 1024, false, false}, // 256 MiB
      {4096, 64 * 1024, true, false},
  };
  HttpLimits limits;
  limits.maxBodyBytes = 1000;
  for (const Case& c : cases) {
    HttpTestServer server([&c](const HttpTestRequest&) {
      HttpTestReply reply{200, std::string(c.bytes, 'b')};
      reply.repeat = c.repeat;
      reply.announceLength = c.announced;
      return reply;
    });
    HttpResponse response;
    EXPECT_EQ(SendHttpRequest(To(server, "GET", "/"), limits, response), c.completes)
        << c.bytes << " x " << c.repeat << (c.announced ? " announced" : "");
    if (c.completes)
      EXPECT_EQ(response.body.size(), c.bytes);
    else
      EXPECT_EQ(response.status, 0) << "a failed request leaves the response as it was";
  }
}

TEST(HttpClient, AConnectThatRunsOutOfTimeIsTriedAgain)
{
  LateListener server;
  ASSERT_NE(server.Port(), 0);
  server.Start();
  HttpRequest request;
  request.host = "127.0.0.1";
  request.port = server.Port();
  HttpLimits limits;
  limits.connectTimeoutMs = 50;
  // Attempts enough that a slow turn of the listener, on a loaded machine, still finds one left.
  limits.connectAttempts = 40;
  limits.connectBackoffMs = 0;
  HttpResponse response;
  ASSERT_TRUE(SendHttpRequest(request, limits, response)) << "the first attempt's time-out ended the request";
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "ok");
}
