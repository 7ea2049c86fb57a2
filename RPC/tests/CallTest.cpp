// Calls over a real tunnel on 127.0.0.1 against a far end built in the test: a single call, a
// streamed call, the queue window holding the far end back, throwing handlers, failures, and a
// call over TLS.
#include "RPC/CallRequest.h"
#include "RPC/tests/support/RpcPeer.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

using namespace rpc_test;
using multi_stream_test::ClientSide;
using multi_stream_test::IoThread;
using multi_stream_test::LogCapture;
using multi_stream_test::PeerSide;

namespace {

struct CallResult {
  boost::system::error_code error;
  std::string text;
  std::vector<Bytes> messages;
};

// A client and a far end connected through the tunnel, and the caller's own I/O thread.
struct CallFixture {
  explicit CallFixture(std::shared_ptr<multi_stream::tcp::TlsContext> serverTls = nullptr,
                       std::shared_ptr<multi_stream::tcp::TlsContext> clientTls = nullptr)
      : peer(serverTls), server(peer), client(clientTls)
  {
    client.tunnel->TunnelUp(peer.tunnel->Endpoint());
    endpoint = new rpc_multi_stream::Endpoint(client.mux);
  }

  CallResult SingleCall(const std::string& text, const std::vector<Bytes>& request)
  {
    rpc::Ptr<rpc::client::CallRequest> call(new rpc::client::CallRequest(endpoint, caller.io));
    Signal<CallResult> done;
    serial::MessageList list = MakeList(request);
    call->Call(text, list, [&done](const boost::system::error_code& e, const std::string& t, serial::MessageList& m) {
      done.Set({e, t, ReadList(m)});
    });
    EXPECT_TRUE(list.Empty());
    return done.Wait();
  }

  // A call's last reference can sit in a handler still queued on the caller's thread, and the
  // call's stream holds the client multiplexer, whose timers belong to the client's service: the
  // tunnel is closed so every call ends, and the caller's thread runs out of work, before the
  // client's service goes.
  ~CallFixture()
  {
    client.tunnel->Close();
    caller.Stop();
  }

  IoThread caller;
  PeerSide peer;
  RpcPeer server;
  ClientSide client;
  rpc::Ptr<rpc::Endpoint> endpoint;
};

const std::string kRequestText = "api_token=s3cr3t&service=asbuilt&proc=get_site_config";

} // namespace

TEST(RpcCalls, SingleCallDeliversTheResponseTextAndMessage)
{
  LogCapture log({"RPC.CallRequest"});
  CallFixture f;
  f.server.Serve({{Filled(5000, 9)}});
  CallResult result = f.SingleCall(kRequestText, {Filled(100, 1)});
  EXPECT_FALSE(result.error) << result.error.message();
  EXPECT_EQ(result.text, "status=200");
  EXPECT_EQ(result.messages, std::vector<Bytes>{Filled(5000, 9)});
  EXPECT_EQ(f.server.requests.Wait(), kRequestText);
  EXPECT_EQ(f.server.received.Wait(), std::vector<Bytes>{Filled(100, 1)});

  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].priority, Poco::Message::PRIO_INFORMATION);
  EXPECT_TRUE(lines[0].text.starts_with("Request(")) << lines[0].text;
  EXPECT_TRUE(lines[0].text.ends_with(") call: api_token=***&service=asbuilt&proc=get_site_config")) << lines[0].text;
  EXPECT_TRUE(lines[1].text.ends_with(") call complete"));
  for (const auto& line : lines)
    EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos);
}

// A far end that answers without reading the whole request, and closes once its response is
// written, soft-closes the call's stream while the request still waits for credit: the request's
// write ends with end of file, and the call still receives the response text and message.
TEST(RpcCalls, RequestCutShortByTheFarEndsCloseStillGetsTheResponse)
{
  CallFixture f;
  // A receive window of 4096: the far end grants no more than the initial credit and never reads.
  rpc::Ptr<rpc::Response> response = f.server.endpoint->CreateResponse(4096, 65536);
  rpc::IoService& farIo = f.peer.thread.io;
  response->Accept([response, &farIo](const boost::system::error_code& e, const std::string&) {
    if (e)
      return;
    response->Respond("status=200");
    rpc::Ptr<rpc::MessageSlotWrite> writer(new rpc::MessageSlotWrite(response, farIo, 4096));
    serial::MessageList list = MakeList({Filled(6000, 7)});
    writer->Write(list, [response, writer](const boost::system::error_code&) { response->Close(); });
  });
  CallResult result = f.SingleCall("proc=early_answer", {Filled(10000, 3)});
  EXPECT_FALSE(result.error) << result.error.message();
  EXPECT_EQ(result.text, "status=200");
  EXPECT_EQ(result.messages, std::vector<Bytes>{Filled(6000, 7)});
}

TEST(RpcCalls, EndpointMakesIndependentStreamsOfItsMultiplexer)
{
  CallFixture f;
  EXPECT_EQ(&f.endpoint->GetIoService(), &f.client.thread.io);
  auto a = f.endpoint->CreateRequest(4096, 4096);
  auto b = f.endpoint->CreateRequest(4096, 4096);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(&a->GetIoService(), &f.endpoint->GetIoService());
  try {
    f.endpoint->CreateRequest(4095, 4096);
    FAIL() << "a receive window of 4095 was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "not enough recieve buffer for required initial send credit");
  }
}

TEST(RpcCalls, StreamedCallDeliversEveryMessageThenOneEndCall)
{
  CallFixture f;
  f.server.Serve({{Filled(10, 1)}, {Filled(70000, 2)}, {Filled(3, 3)}});
  rpc::Ptr<rpc::client::CallRequestQStream> call(new rpc::client::CallRequestQStream(f.endpoint, f.caller.io));
  Signal<CallResult> completed, messages;
  serial::MessageList request = MakeList({Filled(20)});
  call->Call("service=asbuilt_query&proc=tile_update_stream", request,
             [&](const boost::system::error_code& e, const std::string& text) {
               completed.Set({e, text, {}});
               if (!e)
                 call->ReadNext([&](const boost::system::error_code& e, serial::MessageList& list) {
                   messages.Set({e, {}, ReadList(list)});
                 });
             });
  CallResult done = completed.Wait();
  EXPECT_FALSE(done.error);
  EXPECT_EQ(done.text, "status=200");
  for (int i = 0; i < 3; ++i) {
    CallResult m = messages.Wait(i);
    EXPECT_FALSE(m.error);
    EXPECT_EQ(m.messages.size(), 1u);
  }
  EXPECT_EQ(messages.Wait(1).messages[0], Filled(70000, 2));
  CallResult end = messages.Wait(3);
  EXPECT_EQ(end.error, boost::asio::error::eof);
  EXPECT_TRUE(end.messages.empty());
  // Nothing follows the end call.
  f.caller.Run([] { return 0; });
  EXPECT_EQ(messages.Count(), 4u);
  EXPECT_EQ(completed.Count(), 1u);
}

TEST(RpcCalls, UnconsumedMessagesHoldTheFarEndBackUntilTheyAreRead)
{
  CallFixture f;
  // 450 lists of 4000 bytes: far more than the queue window (the call's receive window), the
  // stream's receive window and the far end's send ring of 64 KB hold together.
  constexpr int kLists = 450;
  static_assert(kLists * 4000 > 3 * (2 * rpc::client::CallRequestQStream::kReceiveWindow + 65536) / 2);
  std::vector<std::vector<Bytes>> lists;
  for (int i = 0; i < kLists; ++i)
    lists.push_back({Filled(4000, static_cast<unsigned char>(i))});
  f.server.Serve(lists);
  rpc::Ptr<rpc::client::CallRequestQStream> call(new rpc::client::CallRequestQStream(f.endpoint, f.caller.io));
  Signal<boost::system::error_code> completed;
  serial::MessageList request = MakeList({{1}});
  call->Call("proc=flood", request, [&](const boost::system::error_code& e, const std::string&) { completed.Set(e); });
  EXPECT_FALSE(completed.Wait());
  // The connect named the call's receive window as the far end's credit.
  const auto connect = f.peer.tap.WaitFor([](const auto& p) { return p.command == multi_stream::kConnect; });
  EXPECT_EQ(f.peer.tap.Packets()[connect].credit, rpc::client::CallRequestQStream::kReceiveWindow);
  f.server.written.Wait(39); // the far end gets well ahead of the consumer

  // Held back, the far end has sent every byte its credit allows (the client's tap has seen as
  // many data bytes as the far end's tap has seen credit), and a call made then (its packets
  // follow on the wire any credit the client returned before it) finds no more credit given.
  // Looked at again until one call changes nothing: a stream still filling its queue returns
  // credit meanwhile. A far end not held back gets there only once it has written every list
  // (or never, its credit running ahead of its data).
  const std::uint32_t id = f.peer.tap.Packets()[connect].id;
  auto granted = [&] {
    std::uint64_t sum = 0;
    for (const auto& p : f.peer.tap.Packets())
      if (p.id == id && (p.command == multi_stream::kConnect || p.command == multi_stream::kCredit))
        sum += p.credit;
    return sum;
  };
  auto delivered = [&] {
    std::uint64_t sum = 0;
    for (const auto& p : f.client.tap.Packets())
      if (p.id == id && p.command == multi_stream::kData)
        sum += p.dataLength;
    return sum;
  };
  RpcPeer pinger(f.peer);
  std::uint64_t settled = 0;
  for (int round = 0;; ++round) {
    ASSERT_LT(round, 200) << "the credit given never settled";
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return delivered() == granted(); }, std::chrono::seconds(10)))
        << "the far end stopped short of its credit: " << delivered() << " of " << granted();
    settled = granted();
    pinger.Serve({{{9}}});
    ASSERT_FALSE(f.SingleCall("proc=ping", {{1}}).error);
    if (granted() == settled)
      break;
  }
  EXPECT_LT(f.server.written.Count(), std::size_t(kLists));
  // The stream's window at the connect, and what the queue took before its window was spent.
  EXPECT_LE(settled, 2u * rpc::client::CallRequestQStream::kReceiveWindow + 65536u);

  Signal<std::pair<boost::system::error_code, std::vector<Bytes>>> messages;
  f.server.consumerStarted = true;
  call->ReadNext([&](const boost::system::error_code& e, serial::MessageList& list) { messages.Set({e, ReadList(list)}); });
  for (int i = 0; i < kLists; ++i) {
    auto m = messages.Wait(i);
    ASSERT_FALSE(m.first) << i;
    EXPECT_EQ(m.second, lists[i]) << i;
  }
  EXPECT_EQ(messages.Wait(kLists).first, boost::asio::error::eof);
  EXPECT_FALSE(f.server.lastWrittenEarly);
}

TEST(RpcCalls, ThrowingHandlersAreLoggedAndEndTheCall)
{
  LogCapture log({"RPC.CallRequest", "RPC.CallRequestQStream"});
  CallFixture f;

  // A single call whose handler throws: one error record, no second call.
  f.server.Serve({{{1}}});
  rpc::Ptr<rpc::client::CallRequest> single(new rpc::client::CallRequest(f.endpoint, f.caller.io));
  Signal<int> singleCalls;
  serial::MessageList request = MakeList({{1}});
  single->Call("proc=a", request, [&](const boost::system::error_code&, const std::string&, serial::MessageList&) {
    singleCalls.Set(1);
    throw std::runtime_error("handler failed");
  });
  singleCalls.Wait();
  auto line = log.WaitFor("exception in call complete handler");
  EXPECT_TRUE(line.text.starts_with("Request(")) << line.text;
  EXPECT_EQ(line.priority, Poco::Message::PRIO_ERROR);
  f.caller.Run([] { return 0; });
  EXPECT_EQ(singleCalls.Count(), 1u);
  EXPECT_EQ(log.Count("exception in"), 1u);

  // A streamed call whose completion handler throws: three records in order, stream closed.
  f.server.Serve({{{2}}});
  rpc::Ptr<rpc::client::CallRequestQStream> streamed(new rpc::client::CallRequestQStream(f.endpoint, f.caller.io));
  request = MakeList({{2}});
  streamed->Call("proc=b", request, [](const boost::system::error_code&, const std::string&) {
    throw std::runtime_error("completion failed");
  });
  log.WaitFor("RequestQStream(", 4); // call, call complete, exception, error, exception in complete
  log.WaitFor(") exception in complete");
  std::vector<std::string> texts;
  for (const auto& l : log.Lines())
    if (l.logger == "RPC.CallRequestQStream" && l.text.find("call") == std::string::npos)
      texts.push_back(l.text.substr(l.text.find(')') + 2));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "error: " + boost::system::errc::make_error_code(boost::system::errc::owner_dead).message());
  EXPECT_EQ(texts[1], "exception in complete");
  EXPECT_EQ(log.Count("exception in call complete handler"), 2u);

  // A message handler that throws: one record, then one more call with owner dead.
  f.server.Serve({{{3}}, {{4}}});
  rpc::Ptr<rpc::client::CallRequestQStream> reading(new rpc::client::CallRequestQStream(f.endpoint, f.caller.io));
  Signal<boost::system::error_code> calls;
  request = MakeList({{3}});
  reading->Call("proc=c", request, [&](const boost::system::error_code& e, const std::string&) {
    if (!e)
      reading->ReadNext([&](const boost::system::error_code& e, serial::MessageList&) {
        calls.Set(e);
        if (!e)
          throw std::runtime_error("message failed");
      });
  });
  EXPECT_FALSE(calls.Wait(0));
  EXPECT_EQ(calls.Wait(1), boost::system::errc::make_error_code(boost::system::errc::owner_dead));
  log.WaitFor(") exception in read loop");
  f.caller.Run([] { return 0; });
  EXPECT_EQ(calls.Count(), 2u);
}

TEST(RpcCalls, FailuresCompleteOnceWithTheErrorAndTheTextReceived)
{
  // Both tunnels log their going down on their own threads: the capture is in place before those
  // threads start and stays until the fixture has joined them.
  LogCapture log({"MultiStream.MultiStream"});
  CallFixture f;
  // The far end accepts and answers, then drops the stream before any response message.
  rpc::Ptr<rpc::Response> response = f.server.endpoint->CreateResponse(4096, 4096);
  response->Accept([response](const boost::system::error_code& e, const std::string&) {
    if (!e) {
      response->Respond("status=500");
      response->Close();
    }
  });
  CallResult dropped = f.SingleCall("proc=dropped", {{1}});
  EXPECT_TRUE(dropped.error);
  EXPECT_EQ(dropped.text, "status=500");
  EXPECT_TRUE(dropped.messages.empty());

  // A closed tunnel refuses the connect: network reset, no text.
  f.client.tunnel->Close();
  log.WaitFor("tunnel closed");
  CallResult refused = f.SingleCall("proc=late", {{1}});
  EXPECT_EQ(refused.error, boost::asio::error::network_reset);
  EXPECT_EQ(refused.text, "");

  rpc::Ptr<rpc::client::CallRequestQStream> streamed(new rpc::client::CallRequestQStream(f.endpoint, f.caller.io));
  Signal<CallResult> completed;
  serial::MessageList request = MakeList({{1}});
  streamed->Call("proc=late", request, [&](const boost::system::error_code& e, const std::string& t) {
    completed.Set({e, t, {}});
  });
  EXPECT_EQ(completed.Wait().error, boost::asio::error::network_reset);
  f.caller.Run([] { return 0; });
  EXPECT_EQ(completed.Count(), 1u);
}

TEST(RpcCalls, TrustingTlsClientCalls)
{
  auto certificate = multi_stream_test::TestCertificate::Make();
  CallFixture f(certificate.ServerContext(), certificate.ClientContext(true));
  f.server.Serve({{Filled(40000, 5), Filled(2)}});
  CallResult result = f.SingleCall(kRequestText, {Filled(300)});
  EXPECT_FALSE(result.error) << result.error.message();
  EXPECT_EQ(result.text, "status=200");
  EXPECT_EQ(result.messages, (std::vector<Bytes>{Filled(40000, 5), Filled(2)}));
}

// A caller that gives up on a call closes its request stream: a call waiting for its response
// text, and a streamed call waiting for its next message, each end once with the transport error,
// and the far end's stream ends too.
TEST(RpcCalls, ClosingTheRequestStreamEndsAWaitingCallOnce)
{
  CallFixture f;
  // The far end takes both calls and their requests, answers the streamed one's text only, and
  // then waits on each stream for bytes that never come.
  Signal<boost::system::error_code> farEnds;
  Signal<int> requestsRead;
  std::vector<rpc::Ptr<rpc::Response>> held;
  for (const std::string answer : {"", "status=200"}) {
    rpc::Ptr<rpc::Response> response = f.server.endpoint->CreateResponse(65536, 65536);
    held.push_back(response);
    response->Accept([&, response, answer](const boost::system::error_code& e, const std::string&) {
      if (e)
        return;
      if (!answer.empty())
        response->Respond(answer);
      rpc::Ptr<rpc::MessageSlotRead> reader(new rpc::MessageSlotRead(response, f.peer.thread.io, 4096));
      reader->Read([&, reader, response](const boost::system::error_code& e, serial::MessageList&) {
        requestsRead.Set(e ? -1 : 1);
        auto byte = std::make_shared<unsigned char>();
        response->Read(byte.get(), 1, [&, byte](const boost::system::error_code& e, std::size_t) { farEnds.Set(e); });
      });
    });
  }

  rpc::Ptr<rpc::client::CallRequest> single(new rpc::client::CallRequest(f.endpoint, f.caller.io));
  Signal<CallResult> singleDone;
  serial::MessageList request = MakeList({{1}});
  single->Call("proc=waits", request, [&](const boost::system::error_code& e, const std::string& t,
                                          serial::MessageList& m) { singleDone.Set({e, t, ReadList(m)}); });
  EXPECT_EQ(requestsRead.Wait(0), 1);

  rpc::Ptr<rpc::client::CallRequestQStream> streamed(new rpc::client::CallRequestQStream(f.endpoint, f.caller.io));
  Signal<CallResult> answered, messages;
  request = MakeList({{2}});
  streamed->Call("proc=streams", request, [&](const boost::system::error_code& e, const std::string& t) {
    answered.Set({e, t, {}});
    if (!e)
      streamed->ReadNext(
          [&](const boost::system::error_code& e, serial::MessageList& list) { messages.Set({e, {}, ReadList(list)}); });
  });
  EXPECT_EQ(requestsRead.Wait(1), 1);
  ASSERT_FALSE(answered.Wait().error);

  single->RequestStream()->Close();
  streamed->RequestStream()->Close();
  const CallResult gaveUp = singleDone.Wait();
  EXPECT_TRUE(gaveUp.error);
  EXPECT_TRUE(gaveUp.messages.empty());
  const CallResult ended = messages.Wait();
  EXPECT_TRUE(ended.error);
  EXPECT_TRUE(ended.messages.empty());
  EXPECT_TRUE(farEnds.Wait(0));
  EXPECT_TRUE(farEnds.Wait(1));
  // Each call ends once.
  f.caller.Run([] { return 0; });
  EXPECT_EQ(singleDone.Count(), 1u);
  EXPECT_EQ(messages.Count(), 1u);
  f.peer.thread.Run([&] {
    held.clear();
    return 0;
  });
}
