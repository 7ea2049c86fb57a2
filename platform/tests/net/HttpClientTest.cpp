#include "platform/net/HttpClient.h"
#include "platform/net/Winsock.h"
#include "testsupport/HttpTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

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
