/*
 * Tests the HTTP client against servers running in the same process, which record the requests and
 * answer as each test prescribes. Most tests look at both sides: the status, body and error the
 * caller gets, and the method, target, headers and connections the server saw. The threaded tests
 * hold one request open at the server, start a second, and go on only when both are known to be
 * pending. Header parsing is called directly, and a streaming server provides the very long
 * replies.
 */
#include "runtime_client/RestClient.h"
#include "runtime_client/tests/support/HttpPeer.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/WaitFor.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

using rctest::HttpPeer;
using rctest::HttpReply;
using rctest::HttpRequest;

namespace {

// Bounds the waits for other threads and also serves as the client's time-out for the large
// replies at the end.
constexpr std::chrono::seconds kPatience{20};

HttpPeer::Handler Answer(int status, std::string body)
{
  // Status and body are captured by copy, because the handler is called after this function has
  // returned.
  return [status, body](const HttpRequest&) { return HttpReply{status, body}; };
}

} // namespace

TEST(RestClient, GetSendsAnEmptyJsonRequestWithoutExpectation)
{
  HttpPeer peer(Answer(200, "{\"components\":{}}"));
  rest::Client client("127.0.0.1", peer.Port());
  // The base address ends with a slash, so the paths passed to the client start without one.
  EXPECT_EQ(client.BaseUrl(), "http://127.0.0.1:" + std::to_string(peer.Port()) + "/");

  const rest::Response r = client.Get("deployment");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "{\"components\":{}}");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.headers.at("Content-Type"), "application/json");
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/deployment");
  // Even without a body the length is sent, as zero. The peer gives header names in lower case,
  // while the client's response keeps them as they were received.
  EXPECT_EQ(requests[0].headers.at("content-length"), "0");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.count("expect"), 0u);
}

TEST(RestClient, EveryVerbSendsItsBodyWithItsLengthOverOneKeptConnection)
{
  HttpPeer peer(Answer(201, "{}"));
  rest::Client client("127.0.0.1", peer.Port());
  EXPECT_EQ(client.Put("components/a/state", "\"Running\"").status, 201);
  EXPECT_EQ(client.Post("connections", "{\"input\": \"b.in\"}").status, 201);
  EXPECT_EQ(client.Delete("peers/a-b").status, 201);

  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const struct {
    const char* method;
    const char* target;
    const char* body;
  } expected[] = {{"PUT", "/components/a/state", "\"Running\""},
                  {"POST", "/connections", "{\"input\": \"b.in\"}"},
                  {"DELETE", "/peers/a-b", ""}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].method, expected[i].method);
    EXPECT_EQ(requests[i].target, expected[i].target);
    EXPECT_EQ(requests[i].body, expected[i].body);
    // The length counts the JSON quotes, so "Running" gives 9, and DELETE still sends 0 for its
    // empty body.
    EXPECT_EQ(requests[i].headers.at("content-length"), std::to_string(std::string(expected[i].body).size()));
    // libcurl may add an Expect header to requests with a body by itself and then wait for an
    // interim reply, so its absence has to be checked.
    EXPECT_EQ(requests[i].headers.count("expect"), 0u);
  }
  EXPECT_EQ(peer.Connections(), 1);
}

TEST(RestClient, AnErrorStatusKeepsItsBodyAsBodyAndError)
{
  HttpPeer peer(Answer(404, "no such component"));
  rest::Client client("127.0.0.1", peer.Port());
  const rest::Response r = client.Get("components/x");
  // An error status is still a completed transfer: the server's own code is kept, unlike the
  // failures in the next test.
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "no such component");
  EXPECT_EQ(r.error, "no such component");
}

TEST(RestClient, TransferFailuresGive400WithTheLibraryText)
{
  HttpPeer peer([](const HttpRequest&) { return HttpReply{200, "", HttpReply::Kind::Reset}; });
  rest::Client client("127.0.0.1", peer.Port());
  const rest::Response reset = client.Get("deployment");
  EXPECT_EQ(reset.status, 400);
  // The exact text is left open, as a reset can surface as more than one libcurl error.
  EXPECT_FALSE(reset.error.empty());

  // The port is read while the peer still runs. Once it has stopped nothing listens there, so the
  // connection is refused.
  const int closedPort = peer.Port();
  peer.Stop();
  rest::Client nowhere("127.0.0.1", closedPort);
  const rest::Response refused = nowhere.Get("deployment");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.error, curl_easy_strerror(CURLE_COULDNT_CONNECT));
}

// The time-out is two seconds unless set; the request waits it out, here shortened.
TEST(RestClient, ASilentRuntimeGives400AfterTheTwoSecondTimeOut)
{
  HttpPeer peer([](const HttpRequest&) { return HttpReply{200, "", HttpReply::Kind::Silence}; });
  rest::Client client("127.0.0.1", peer.Port());
  EXPECT_EQ(client.TimeoutMs(), 2000);
  client.SetTimeoutMs(200);
  const auto start = std::chrono::steady_clock::now();
  const rest::Response r = client.Get("all_components");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.error, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
  // Shows that the request really waited; 190 instead of 200 leaves 10 ms for timer rounding.
  EXPECT_GE(elapsed, std::chrono::milliseconds(190));
}

TEST(RestClient, CancelAbortsTheTransferAndTheRequestWaitingForItsTurn)
{
  HttpPeer peer([](const HttpRequest& request) {
    return request.target == "/slow" ? HttpReply{200, "", HttpReply::Kind::Silence} : HttpReply{200, "{}"};
  });
  rest::Client client("127.0.0.1", peer.Port());
  // Longer than kPatience, so the silent request cannot time out before it is cancelled.
  client.SetTimeoutMs(60000);
  rest::Response inFlight, waiting;
  std::thread first([&] { inFlight = client.Get("slow"); });
  // The slow request must have reached the peer before the second thread starts, or the two could
  // swap roles. Both must be pending before Cancel, because a request that starts later clears the
  // flag and would go through.
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.InFlight() == 1; }, kPatience));
  std::thread second([&] { waiting = client.Post("fast", "{}"); });
  ASSERT_TRUE(testsupport::WaitFor([&] { return client.PendingRequests() == 2; }, kPatience));
  client.Cancel();
  first.join();
  second.join();

  // The two are told apart: the transfer under way ends with libcurl's abort text and 400, while
  // the waiting one gets 408 from the client and never reaches the peer. The results are read only
  // after the joins.
  EXPECT_EQ(inFlight.status, 400);
  EXPECT_EQ(inFlight.error, curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK));
  EXPECT_EQ(waiting.status, 408);
  EXPECT_EQ(waiting.error, "Request cancelled by user");
  EXPECT_EQ(peer.Requests().size(), 1u);

  // The next request clears the flag and goes through.
  EXPECT_EQ(client.Get("fast").status, 200);
}

TEST(RestClient, TwoThreadsRequestsNeverOverlap)
{
  // The gate is declared before the peer because the handler refers to it and must not outlive it.
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool open = false;
  HttpPeer peer([&](const HttpRequest& request) {
    if (request.target == "/slow") {
      std::unique_lock<std::mutex> hold(gateLock);
      gateOpened.wait(hold, [&] { return open; });
    }
    return HttpReply{200, "{}"};
  });
  rest::Client client("127.0.0.1", peer.Port());
  std::thread first([&] { EXPECT_EQ(client.Post("slow", "{}").status, 200); });
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.InFlight() == 1; }, kPatience));
  std::thread second([&] { EXPECT_EQ(client.Post("fast", "{}").status, 200); });
  ASSERT_TRUE(testsupport::WaitFor([&] { return client.PendingRequests() == 2; }, kPatience));
  // The second request is pending in the client but has not reached the peer, so it is the client
  // that makes it wait.
  EXPECT_EQ(peer.Requests().size(), 1u);
  {
    // Setting open under the mutex keeps the handler from missing the notification between its
    // check and its sleep.
    std::lock_guard<std::mutex> hold(gateLock);
    open = true;
  }
  gateOpened.notify_all();
  first.join();
  second.join();
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/fast");
  EXPECT_FALSE(requests[1].overlapped);
}

TEST(RestClient, HeaderLinesAreSplitAtTheFirstColonAndTrimmed)
{
  const struct {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"  X-Runtime :  1.4:2 \r\n", "X-Runtime", "1.4:2"},
      {"Content-Length: 12\r\n", "Content-Length", "12"},
      {"Empty:\r\n", "Empty", ""},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> headers;
    // The length is passed along because libcurl hands header lines to its callback without a
    // terminating zero. In the first case only the first colon splits, so the value keeps its own:
    // 1.4:2.
    rest::ParseHeaderLine(c.line, std::strlen(c.line), headers);
    ASSERT_EQ(headers.size(), 1u) << c.line;
    EXPECT_EQ(headers.at(c.name), c.value) << c.line;
  }
  std::map<std::string, std::string> headers;
  for (const char* line : {"HTTP/1.1 200 OK\r\n", "\r\n", "A: 1\r\n", "A: 2\r\n"})
    rest::ParseHeaderLine(line, std::strlen(line), headers);
  // The status line and the blank line have no colon and add nothing; for a repeated name the last
  // value stays.
  EXPECT_EQ(headers, (std::map<std::string, std::string>{{"A", "2"}}));
}

// A runtime that answers with a body past the limit, announced or not: the request fails with
// the limit's text as soon as the length or the bytes received pass it, keeping none of the body,
// while a body of exactly the limit comes whole.
TEST(RestClient, RepliesLongerThanTheBodyLimitAreRefusedBeforeTheyAreReadWhole)
{
  const std::string chunk(std::size_t{64} << 10, 'x');
  // The size check below needs the limit to be a whole number of 64 KiB chunks, as the division
  // would drop a remainder.
  const std::size_t limitChunks = rest::Client::kMaxBodyBytes / chunk.size();
  // An announced length can be refused from the header, an unannounced one only by counting the
  // bytes received. The last row goes past the limit by a single chunk.
  const struct {
    std::size_t repeat;
    bool announce;
    bool taken;
  } cases[] = {
      {limitChunks, true, true},
      {limitChunks, false, true},
      {std::size_t{1} << 14, true, false}, // 1 GiB
      {std::size_t{1} << 14, false, false},
      {limitChunks + 1, false, false},
  };
  for (const auto& c : cases) {
    testsupport::HttpTestServer server([&](const testsupport::HttpTestRequest&) {
      testsupport::HttpTestReply reply;
      reply.body = chunk;
      reply.repeat = c.repeat;
      reply.announceLength = c.announce;
      return reply;
    });
    rest::Client client("127.0.0.1", server.Port());
    client.SetTimeoutMs(static_cast<int>(std::chrono::milliseconds(kPatience).count()));
    const rest::Response r = client.Get("all_components");
    const std::string label = std::to_string(c.repeat) + (c.announce ? " announced" : " unannounced");
    if (c.taken) {
      EXPECT_EQ(r.status, 200) << label;
      EXPECT_EQ(r.body.size(), rest::Client::kMaxBodyBytes) << label;
    } else {
      EXPECT_EQ(r.status, 400) << label;
      // A refused reply must leave no partial body that a caller could take for a complete one.
      EXPECT_TRUE(r.body.empty()) << label;
      EXPECT_EQ(r.error, "Reply body longer than " + std::to_string(rest::Client::kMaxBodyBytes) + " bytes")
          << label;
    }
  }
}
