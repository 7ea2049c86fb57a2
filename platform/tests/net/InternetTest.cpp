/*
 * Checks the MFC-style internet classes against a local HTTP server that keeps connections open
 * and records what it receives. A session hands out connection objects, a connection opens request
 * files, and a file sends its request and then gives the status and body. Limits and cancelling
 * are set on the session and act on the requests made through it. The tests compare what the
 * caller gets back with the requests, logins and connections the server counted.
 */
#include "platform/net/Internet.h"
#include "testsupport/KeepAliveHttpServer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using testsupport::KeepAliveHttpServer;
using testsupport::KeptHttpReply;
using testsupport::KeptHttpRequest;

namespace {

// Repeating the target in the body lets a test see from the answer alone which request it belongs
// to.
KeptHttpReply Echo(const KeptHttpRequest& r)
{
  return {200, "you asked for " + r.target + "\n"};
}

// `sent` tells that an answer arrived, whatever its status. If the request fails, the status stays
// 0 and the body empty.
struct Answer {
  bool sent = false;
  DWORD status = 0;
  std::string body;
};

// One request as the framework's callers make it; the body is read in chunks of `chunk` bytes.
Answer Get(CHttpConnection& connection, const char* path, UINT chunk = 1024,
           const std::vector<std::string>& headers = {})
{
  Answer a;
  // OpenRequest returns a raw pointer the caller must delete, and null for a request it refuses.
  std::unique_ptr<CHttpFile> file(connection.OpenRequest(L"GET", CString(path)));
  if (!file)
    return a;
  a.sent = file->SendRequest(headers);
  if (!a.sent || !file->QueryInfoStatusCode(a.status))
    return a;
  char buffer[1024];
  // Read returns 0 at the end of the body, which ends the loop. `chunk` must not exceed the 1024
  // bytes of the buffer.
  for (UINT n; (n = file->Read(buffer, chunk)) > 0;)
    a.body.append(buffer, n);
  return a;
}

// The caller owns the returned connection. The tests declare the session first, so the connection
// is destroyed before the session it came from.
std::unique_ptr<CHttpConnection> Connect(CInternetSession& session, const KeepAliveHttpServer& server,
                                         const wchar_t* user = L"", const wchar_t* password = L"")
{
  return std::unique_ptr<CHttpConnection>(
      session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), user, password));
}

} // namespace

TEST(Internet, RequestsOfASessionShareOneKeptConnection)
{
  KeepAliveHttpServer server(Echo);
  CInternetSession session(L"site office");
  {
    auto connection = Connect(session, server);
    ASSERT_TRUE(connection);
    // Paths with and without a leading slash are mixed, since the request should add a missing
    // one. With 7-byte chunks the body for "/c.cgi" is 21 bytes, exactly three reads, while the
    // one for "/a/b.cgi?x=1" is 27 and ends in a short read of 6.
    for (const char* path : {"a/b.cgi?x=1", "/c.cgi", "d?e=f&g=h"}) {
      const Answer a = Get(*connection, path, 7, {"X-Probe: 1"});
      ASSERT_TRUE(a.sent) << path;
      EXPECT_EQ(a.status, 200u);
      const std::string target = path[0] == '/' ? path : std::string("/") + path;
      EXPECT_EQ(a.body, "you asked for " + target + "\n") << "chunks of 7 bytes put back together";
    }
  }
  // A connection object of its own reuses what the session kept open.
  auto again = Connect(session, server);
  EXPECT_EQ(Get(*again, "last").status, 200u);
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 4u);
  for (const KeptHttpRequest& r : seen) {
    // Every request arrived on the server's first connection, including the one made through the
    // second connection object.
    EXPECT_EQ(r.connection, 1) << r.target;
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.headers.count("authorization"), 0u) << "no login asked, none sent";
    EXPECT_EQ(r.headers.at("user-agent"), "site office");
  }
  EXPECT_EQ(seen[0].headers.at("x-probe"), "1");
  EXPECT_EQ(seen[0].path, "/a/b.cgi");
  EXPECT_EQ(seen[0].query, "x=1");
  EXPECT_EQ(server.Connections(), 1);
}

TEST(Internet, LoginFollowsTheChallengeByTheStrongestSchemeOffered)
{
  struct Case {
    unsigned schemes;
    const wchar_t* password;
    DWORD status;
    const char* scheme;
  };
  // With both schemes on offer Digest must win, and Basic is used only where it stands alone. The
  // failing rows expect the 401 itself to reach the caller as the answer.
  const Case cases[] = {
      {KeepAliveHttpServer::kDigest | KeepAliveHttpServer::kBasic, L"s3cret", 200, "Digest"},
      {KeepAliveHttpServer::kDigest, L"s3cret", 200, "Digest"},
      {KeepAliveHttpServer::kBasic, L"s3cret", 200, "Basic"},
      {KeepAliveHttpServer::kDigest | KeepAliveHttpServer::kBasic, L"wrong", 401, ""},
      {KeepAliveHttpServer::kDigest, L"", 401, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "schemes " << c.schemes << " password "
                                    << CStringA(c.password).GetString());
    KeepAliveHttpServer server(Echo);
    server.RequireLogin("operator", "s3cret", c.schemes);
    CInternetSession session;
    auto connection = Connect(session, server, L"operator", c.password);
    // The second round uses the same connection object, to show whether the challenge from the
    // first is remembered.
    for (int round = 0; round < 2; ++round) {
      const Answer a = Get(*connection, "cgi/q.cgi?query=1");
      ASSERT_TRUE(a.sent);
      EXPECT_EQ(a.status, c.status);
      if (c.status == 200) {
        EXPECT_EQ(a.body, "you asked for /cgi/q.cgi?query=1\n");
      }
    }
    const auto seen = server.Requests();
    // A failing login has no fixed number of requests here, only at least one for each round.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].headers.count("authorization"), 0u) << "the first request goes without the login";
    const auto accepted = server.Accepted();
    if (c.status == 200) {
      ASSERT_EQ(accepted.size(), 2u);
      EXPECT_EQ(accepted[0].scheme, c.scheme);
      EXPECT_EQ(accepted[1].scheme, c.scheme);
      // The three are the first request without a login, its repeat with one after the 401, and
      // the second round's request, which carries the login from the start.
      EXPECT_EQ(seen.size(), 3u) << "the second request answers the known challenge at once";
    } else {
      EXPECT_TRUE(accepted.empty());
    }
  }
}

TEST(Internet, NoLoginGoesOutUnlessTheServerAsks)
{
  KeepAliveHttpServer server(Echo);
  CInternetSession session;
  // The login is supplied, but this server was never told to require one, so the credentials must
  // stay unused.
  auto connection = Connect(session, server, L"operator", L"s3cret");
  EXPECT_EQ(Get(*connection, "open").status, 200u);
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].headers.count("authorization"), 0u);
}

TEST(Internet, AnyStatusIsAnAnswerWithItsBody)
{
  // SendRequest reports that an answer came, not that it was a success, so 404 and 500 count as
  // sent too. A 302 is handed to the caller as it is. 204 is given an empty body because HTTP
  // allows it none.
  for (int status : {200, 204, 302, 400, 404, 500}) {
    KeepAliveHttpServer server([status](const KeptHttpRequest&) {
      return KeptHttpReply{status, status == 204 ? "" : "status body"};
    });
    CInternetSession session;
    auto connection = Connect(session, server);
    const Answer a = Get(*connection, "x");
    ASSERT_TRUE(a.sent) << status;
    EXPECT_EQ(a.status, static_cast<DWORD>(status));
    EXPECT_EQ(a.body, status == 204 ? "" : "status body") << status;
  }
}

TEST(Internet, LimitsEndARequestThatWouldHoldTheCaller)
{
  // Each request is ended by its cap; only the silent server's is ended by its time-out, which is
  // set to a few milliseconds for it.
  platform::net::InternetLimits limits;
  limits.connectTimeoutMs = 10000;
  limits.maxBodyBytes = 1000;
  struct Case {
    const char* what;
    KeptHttpReply reply;
    bool sent;
    int requestTimeoutMs = 10000;
  };
  // Declared outside the table because the stream's callback holds a reference to it and the last
  // check reads it after the loop.
  int streamed = 0;
  const Case cases[] = {
      {"a body at the cap", {200, std::string(1000, 'a')}, true},
      {"an announced body past the cap", {200, std::string(1001, 'a')}, false},
      {"a stream past the cap",
       KeptHttpReply::Stream("multipart/x-mixed-replace",
                             [&streamed](std::string& part) {
                               // At 300 bytes a part, the fourth part brings the content to 1200
                               // and past the cap of 1000. Left uncut, the stream would run to
                               // 100000 parts, about 30 MB.
                               part.assign(300, 'b');
                               return ++streamed < 100000;
                             }),
       false},
      {"a server that never answers", KeptHttpReply::Silent(), false, 5},
  };
  for (const Case& c : cases) {
    KeepAliveHttpServer server([&c](const KeptHttpRequest&) { return c.reply; });
    CInternetSession session;
    limits.requestTimeoutMs = c.requestTimeoutMs;
    // The limits are set before the connection is made and the request sent, and anew for each
    // case because only the time-out differs.
    session.SetLimits(limits);
    auto connection = Connect(session, server);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", L"x"));
    EXPECT_EQ(file->SendRequest(), c.sent) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.what;
    DWORD status = 0;
    // The status can be read exactly when the request succeeded, so a body over the cap hides even
    // the 200 that came before it.
    EXPECT_EQ(file->QueryInfoStatusCode(status), c.sent) << c.what;
    char b[4];
    if (!c.sent) {
      EXPECT_EQ(file->Read(b, sizeof b), 0u) << "a failed request holds no body: " << c.what;
    }
    // The client's objects are let go before the server stops, and each server is stopped before
    // the next case starts.
    file.reset();
    connection.reset();
    server.Stop();
  }
  EXPECT_LT(streamed, 100000) << "the stream was cut at the cap";
}

TEST(Internet, NoServerNoAnswer)
{
  int port;
  {
    KeepAliveHttpServer gone(Echo);
    // Only the number outlives this block. The server is gone by the time the request is sent, yet
    // the connection and file objects can still be created, so the failure shows up in
    // SendRequest.
    port = gone.Port();
  }
  CInternetSession session;
  platform::net::InternetLimits limits;
  limits.connectTimeoutMs = 200;
  limits.requestTimeoutMs = 200;
  session.SetLimits(limits);
  std::unique_ptr<CHttpConnection> connection(
      session.GetHttpConnection(L"127.0.0.1", static_cast<INTERNET_PORT>(port)));
  std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", L"x"));
  EXPECT_FALSE(file->SendRequest());
  // An arbitrary value that must survive: a failed query leaves the caller's variable untouched.
  DWORD status = 7;
  EXPECT_FALSE(file->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 7u);
}

TEST(Internet, RequestsThatCannotBeSentAreRefusedAtOnce)
{
  CInternetSession session;
  std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(L"127.0.0.1", 0));
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->Port(), 80) << "port 0 stands for the HTTP port";
  // GET is the only verb accepted among those tried, and a refusal is a null file, so there is
  // nothing to send.
  for (const wchar_t* verb : {L"POST", L"PUT", L""})
    EXPECT_EQ(std::unique_ptr<CHttpFile>(connection->OpenRequest(verb, L"x")), nullptr);
  // A space or a line break in the path would break up the request line, and the second path would
  // even add a header of its own.
  for (const wchar_t* path : {L"a b", L"a\r\nHost: other", L"a\tb"})
    EXPECT_EQ(std::unique_ptr<CHttpFile>(connection->OpenRequest(L"GET", path)), nullptr);
  // The verb is accepted in lower case, and an already escaped space passes through as written,
  // without being escaped again.
  std::unique_ptr<CHttpFile> plain(connection->OpenRequest(L"get", L"a%20b"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Object(), "/a%20b");
}

TEST(Internet, CancelEndsTheRequestUnderWayAndEveryLaterOne)
{
  KeepAliveHttpServer server([](const KeptHttpRequest&) { return KeptHttpReply::Silent(); });
  CInternetSession session;
  // Left at its default, the request time-out would hold the request for a minute.
  auto connection = Connect(session, server);
  std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", L"slow"));
  std::thread canceller([&] {
    // Waiting until the server holds the request makes sure the cancel meets one in flight and not
    // one still to be sent.
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return server.Requests().size() == 1; }, std::chrono::seconds(10)));
    session.Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(file->SendRequest());
  canceller.join();
  // The bound lies well below the default time-out of a minute, so passing it shows that the
  // cancel ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(session.Cancelled());
  // A cancelled session still hands out request files. The refusal comes from SendRequest, and the
  // server's count stays at one.
  std::unique_ptr<CHttpFile> later(connection->OpenRequest(L"GET", L"later"));
  EXPECT_FALSE(later->SendRequest());
  EXPECT_EQ(server.Requests().size(), 1u) << "nothing goes out after the cancel";
}
