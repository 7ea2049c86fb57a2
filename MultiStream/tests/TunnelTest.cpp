// Streams over a real tunnel on 127.0.0.1 against a peer built from the same library in the
// server role: stream ids, refusal of incoming connects, credit flow, draining after the peer's
// end, and failure with reconnection.
#include "MultiStream/tests/TunnelFixture.h"

#include <algorithm>
#include <chrono>
#include <numeric>

using namespace multi_stream_test;
using multi_stream::PacketCommand;

namespace {

std::vector<unsigned char> Pattern(std::size_t n)
{
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

// The largest payload and the bytes of the data packets a tap saw for stream id.
struct DataSeen {
  std::uint32_t largest = 0;
  std::uint32_t total = 0;
};
DataSeen DataOf(const PacketTap& tap, std::uint32_t id)
{
  DataSeen seen;
  for (const auto& p : tap.Packets())
    if (p.command == multi_stream::kData && p.id == id) {
      seen.largest = std::max(seen.largest, p.dataLength);
      seen.total += p.dataLength;
    }
  return seen;
}

auto Packet(PacketCommand command, std::uint32_t id)
{
  return [command, id](const PacketTap::Seen& s) { return s.command == command && s.id == id; };
}

} // namespace

TEST(TunnelStreams, ReceiveWindowUnder4096IsRefused)
{
  IoThread thread;
  Ptr<multi_stream::tcp::TunnelTcpClient> tunnel(new multi_stream::tcp::TunnelTcpClient(thread.io, nullptr, 0, 0));
  Ptr<multi_stream::MultiStream> mux(new multi_stream::MultiStream(tunnel));
  try {
    Ptr<Stream> s(new Stream(mux, 4096, 4095));
    FAIL() << "a window of 4095 was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "not enough recieve buffer for required initial send credit");
  }
  EXPECT_NO_THROW(Ptr<Stream>(new Stream(mux, 4096, 4096)));
  tunnel->Close();
  mux.reset();
  tunnel.reset();
}

TEST(TunnelStreams, IdsAreTwoThenFourAndAfterAFailureTheNextEvenId)
{
  PeerSide peer;
  ClientSide client;
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());

  auto a1 = peer.Acceptor();
  auto a2 = peer.Acceptor();
  TextResult response;
  auto first = client.Open("proc=first", &response);
  EXPECT_EQ(response.text, "status=200");
  auto second = client.Open("proc=second");
  EXPECT_EQ(client.IdOf(first), 2u);
  EXPECT_EQ(client.IdOf(second), 4u);
  // The connect carried the request text and the receive window as credit.
  auto seen = peer.tap.Packets()[peer.tap.WaitFor(Packet(multi_stream::kConnect, 2))];
  EXPECT_EQ(seen.text, "proc=first");
  EXPECT_EQ(seen.credit, 4096u);
  EXPECT_EQ(peer.requests.Wait(0).text, "proc=first");

  // The peer drops the connection: both streams fail with network down and the client reconnects.
  unsigned char byte;
  Signal<IoResult> firstRead, secondWrite;
  first->Read(&byte, 1, [&](const boost::system::error_code& e, std::size_t n) { firstRead.Set({e, n}); });
  peer.thread.Run([&] { return peer.tunnel->Socket()->Close(); });
  EXPECT_EQ(firstRead.Wait().error, boost::asio::error::network_down);
  second->Write(&byte, 1, [&](const boost::system::error_code& e, std::size_t n) { secondWrite.Set({e, n}); });
  EXPECT_EQ(secondWrite.Wait().error, boost::asio::error::network_down);

  auto a3 = peer.Acceptor();
  auto third = client.Open("proc=third");
  EXPECT_EQ(client.IdOf(third), 6u);
}

TEST(TunnelStreams, IncomingConnectIsRefusedAtOnceWhenNobodyAccepts)
{
  PeerSide peer;
  ClientSide client; // accept queue limit 0
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());
  auto acceptor = peer.Acceptor();
  auto established = client.Open("proc=up");

  Ptr<Stream> outgoing(new Stream(peer.mux, 4096, 4096));
  Signal<boost::system::error_code> connected;
  Signal<TextResult> answered;
  outgoing->Connect("from peer", -1, [&](const boost::system::error_code& e) { connected.Set(e); });
  outgoing->WaitResponse([&](const boost::system::error_code& e, const std::string& text) { answered.Set({e, text}); });
  EXPECT_FALSE(connected.Wait());
  TextResult result = answered.Wait();
  EXPECT_EQ(result.error, boost::asio::error::eof);
  EXPECT_EQ(result.text, "");
  const std::uint32_t peerId = peer.thread.Run([&] { return std::uint32_t(3); });
  client.tap.WaitFor(Packet(multi_stream::kConnect, peerId));
  peer.tap.WaitFor(Packet(multi_stream::kDisconnect, peerId));
}

TEST(TunnelStreams, WriteSomeFillsTheRingAndWriteWaitsForCredit)
{
  StreamPair pair("proc=upload");
  auto& [peer, client, accepted, stream] = pair;

  const auto data = Pattern(9000);
  IoResult some = Await([&](auto h) { stream->WriteSome(data.data(), 9000, h); });
  EXPECT_FALSE(some.error);
  EXPECT_EQ(some.bytes, 4096u);

  std::vector<unsigned char> received(9000);
  Signal<IoResult> read;
  accepted->Read(received.data(), 9000, [&](const boost::system::error_code& e, std::size_t n) { read.Set({e, n}); });
  IoResult rest = Await([&](auto h) { stream->Write(data.data() + 4096, 9000 - 4096, h); });
  EXPECT_FALSE(rest.error);
  EXPECT_EQ(rest.bytes, 9000u - 4096u);
  IoResult got = read.Wait();
  EXPECT_FALSE(got.error);
  EXPECT_EQ(got.bytes, 9000u);
  EXPECT_EQ(received, data);

  // Data packets carry at most the largest payload (320 bytes here).
  const DataSeen seen = DataOf(peer.tap, 2);
  EXPECT_EQ(seen.largest, 320u);
  EXPECT_EQ(seen.total, 9000u);
}

TEST(TunnelStreams, CreditReturnsAfterHalfTheWindowIsRead)
{
  StreamPair pair("proc=download");
  auto& [peer, client, accepted, stream] = pair;

  const auto data = Pattern(4096);
  EXPECT_FALSE(Await([&](auto h) { accepted->Write(data.data(), 4096, h); }).error);
  std::vector<unsigned char> received(4096);
  EXPECT_EQ(Await([&](auto h) { stream->Read(received.data(), 2047, h); }).bytes, 2047u);
  // A marker the client sends after the read: no credit went out before it.
  unsigned char marker = 1;
  EXPECT_EQ(Await([&](auto h) { stream->WriteSome(&marker, 1, h); }).bytes, 1u);
  const std::size_t markerAt = peer.tap.WaitFor(Packet(multi_stream::kData, 2));
  auto packets = peer.tap.Packets();
  for (std::size_t i = 0; i < markerAt; ++i)
    EXPECT_FALSE(packets[i].command == multi_stream::kCredit && packets[i].id == 2) << "credit after 2047 bytes";

  EXPECT_EQ(Await([&](auto h) { stream->Read(received.data() + 2047, 1, h); }).bytes, 1u);
  const std::size_t creditAt = peer.tap.WaitFor(Packet(multi_stream::kCredit, 2), markerAt);
  EXPECT_EQ(peer.tap.Packets()[creditAt].credit, 2048u);
  EXPECT_EQ(Await([&](auto h) { stream->Read(received.data() + 2048, 2048, h); }).bytes, 2048u);
  EXPECT_EQ(received, data);
}

// Credit goes back in batches of half the window, at most 16384 bytes: never more than the
// reader has taken, so the sender's credit accounts for every byte it sent and every credit it
// was given, and the transfer passes through the window intact.
TEST(TunnelStreams, CreditReturnsInBatchesOfWhatTheReaderTook)
{
  struct Case {
    std::uint32_t window;
    std::uint32_t batch;
  } cases[] = {{4096, 2048}, {32768, 16384}, {65536, 16384}, {262144, 16384}};
  EXPECT_EQ(Stream::CreditThreshold(4096), 2048u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.window);
    EXPECT_EQ(Stream::CreditThreshold(c.window), c.batch);
    StreamPair pair("proc=download", c.window);
    auto& [peer, client, accepted, stream] = pair;
    const std::uint32_t total = 3 * c.window + 1000;
    const auto data = Pattern(total);
    Signal<IoResult> written;
    accepted->Write(data.data(), total, [&](const boost::system::error_code& e, std::size_t n) {
      written.Set({e, n});
    });

    // Before anything is read the peer sends exactly the window the connect named, then waits
    // with no credit left.
    std::uint64_t arrived = 0;
    for (std::size_t at = 0; arrived < c.window; ++at) {
      at = client.tap.WaitFor(Packet(multi_stream::kData, 2), at);
      arrived += client.tap.Packets()[at].dataLength;
    }
    EXPECT_EQ(arrived, c.window);
    EXPECT_EQ(peer.thread.Run([&] { return accepted->sendCredit; }), 0u);

    // Reads of a quarter batch: each batch is returned as soon as it is complete.
    std::vector<unsigned char> received(total);
    for (std::uint32_t done = 0; done < total;) {
      const std::uint32_t n = std::min(c.batch / 4, total - done);
      ASSERT_EQ(Await([&](auto h) { stream->Read(received.data() + done, n, h); }).bytes, n) << done;
      done += n;
    }
    EXPECT_EQ(received, data);
    EXPECT_EQ(written.Wait().bytes, total);

    const std::size_t batches = total / c.batch;
    std::size_t at = 0;
    for (std::size_t i = 0; i < batches; ++i) {
      at = peer.tap.WaitFor(Packet(multi_stream::kCredit, 2), i == 0 ? 0 : at + 1);
      EXPECT_EQ(peer.tap.Packets()[at].credit, c.batch) << i;
    }
    // The sender started from the window the connect named and holds exactly what is left.
    const std::uint32_t credit = peer.thread.Run([&] { return accepted->sendCredit; });
    EXPECT_EQ(credit, c.window + batches * c.batch - total);
    std::size_t credits = 0;
    for (const auto& p : peer.tap.Packets())
      credits += p.command == multi_stream::kCredit && p.id == 2;
    EXPECT_EQ(credits, batches) << "credit for bytes not yet read";
  }
}

TEST(TunnelStreams, UnreadBytesAreDrainedAfterThePeersEndThenEndOfFile)
{
  StreamPair pair("proc=short");
  auto& [peer, client, accepted, stream] = pair;

  const auto data = Pattern(100);
  EXPECT_FALSE(Await([&](auto h) { accepted->Write(data.data(), 100, h); }).error);
  accepted->Close();
  client.tap.WaitFor(Packet(multi_stream::kDisconnect, 2));

  std::vector<unsigned char> received(1000);
  IoResult first = Await([&](auto h) { stream->ReadSome(received.data(), 1000, h); });
  EXPECT_FALSE(first.error);
  ASSERT_EQ(first.bytes, 100u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), received.begin()));
  IoResult second = Await([&](auto h) { stream->Read(received.data(), 1000, h); });
  EXPECT_EQ(second.error, boost::asio::error::eof);
  EXPECT_EQ(second.bytes, 0u);
  // A write after the peer's end reports what ended the stream.
  EXPECT_EQ(Await([&](auto h) { stream->Write(data.data(), 1, h); }).error, boost::asio::error::eof);
}

TEST(TunnelStreams, CutConnectionFailsStreamsThenQueuedConnectsGoOutOnReconnect)
{
  LogCapture log({"MultiStream.Tunnel"});
  StreamPair pair("proc=before");
  auto& [peer, client, accepted, stream] = pair;

  unsigned char byte;
  Signal<IoResult> pending;
  stream->Read(&byte, 1, [&](const boost::system::error_code& e, std::size_t n) { pending.Set({e, n}); });
  peer.thread.Run([&] {
    peer.tunnel->StopListening();
    return 0;
  });
  EXPECT_EQ(pending.Wait().error, boost::asio::error::network_down);
  log.WaitFor("tunnel connect retry"); // the port refuses: the client keeps trying

  Ptr<Stream> queued(new Stream(client.mux, 4096, 4096));
  Signal<boost::system::error_code> connected;
  Signal<TextResult> answered;
  queued->Connect("proc=queued", -1, [&](const boost::system::error_code& e) { connected.Set(e); });
  queued->WaitResponse([&](const boost::system::error_code& e, const std::string& t) { answered.Set({e, t}); });
  EXPECT_EQ(client.thread.Run([&] { return queued->sendState; }), Stream::kConnectQueued);

  auto again = peer.Acceptor();
  peer.thread.Run([&] {
    peer.tunnel->Listen();
    return 0;
  });
  EXPECT_FALSE(connected.Wait());
  EXPECT_EQ(answered.Wait().text, "status=200");
  EXPECT_EQ(peer.requests.Wait(1).text, "proc=queued");
  EXPECT_EQ(client.IdOf(queued), 4u);
}

TEST(TunnelStreams, ConnectWhileTheTunnelIsDownWaitsUntilItsDeadline)
{
  // A port that refuses: the tunnel stays down.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto refused = probe.local_endpoint();
  probe.close();

  ClientSide client;
  client.tunnel->TunnelUp(refused);
  struct Case {
    std::int32_t timeout;
    boost::system::error_code expected;
    std::chrono::milliseconds atLeast;
  } cases[] = {
      {0, boost::asio::error::timed_out, std::chrono::milliseconds(0)},
      // Three of the multiplexer's 20 ms connect ticks: the deadline, not the next tick, ends it.
      {60, boost::asio::error::timed_out, std::chrono::milliseconds(60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeout);
    Ptr<Stream> stream(new Stream(client.mux, 4096, 4096));
    Signal<boost::system::error_code> connected;
    const auto start = std::chrono::steady_clock::now();
    stream->Connect("proc=late", c.timeout, [&](const boost::system::error_code& e) { connected.Set(e); });
    EXPECT_EQ(connected.Wait(), c.expected);
    EXPECT_GE(std::chrono::steady_clock::now() - start, c.atLeast);
  }
  // Once the tunnel is closed for good, a connect is refused with network reset and a waiting
  // one ends the same way.
  Ptr<Stream> waiting(new Stream(client.mux, 4096, 4096));
  Signal<boost::system::error_code> waited;
  waiting->Connect("proc=forever", -1, [&](const boost::system::error_code& e) { waited.Set(e); });
  EXPECT_EQ(client.thread.Run([&] { return waiting->sendState; }), Stream::kConnectQueued);
  client.tunnel->Close();
  EXPECT_EQ(waited.Wait(), boost::asio::error::network_reset);
  Ptr<Stream> late(new Stream(client.mux, 4096, 4096));
  Signal<boost::system::error_code> refusedConnect;
  late->Connect("proc=closed", -1, [&](const boost::system::error_code& e) { refusedConnect.Set(e); });
  EXPECT_EQ(refusedConnect.Wait(), boost::asio::error::network_reset);
}

TEST(TunnelStreams, OperationsInTheWrongStateAreRefusedAndLogged)
{
  LogCapture log({"MultiStream.Stream"});
  StreamPair pair("proc=states");
  auto& [peer, client, accepted, stream] = pair;

  Signal<boost::system::error_code> again;
  stream->Connect("proc=again", -1, [&](const boost::system::error_code& e) { again.Set(e); });
  EXPECT_EQ(again.Wait(), boost::asio::error::bad_descriptor);
  log.WaitFor("illegal connect");

  Signal<TextResult> accept;
  stream->Accept([&](const boost::system::error_code& e, const std::string& t) { accept.Set({e, t}); });
  EXPECT_EQ(accept.Wait().error, multi_stream::stream_error::RefusedState());
  log.WaitFor("illegal accept");

  // A second read while one is pending gets in progress; the first is unaffected.
  unsigned char a = 0, b = 0;
  Signal<IoResult> firstRead, secondRead;
  stream->Read(&a, 1, [&](const boost::system::error_code& e, std::size_t n) { firstRead.Set({e, n}); });
  stream->Read(&b, 1, [&](const boost::system::error_code& e, std::size_t n) { secondRead.Set({e, n}); });
  EXPECT_EQ(secondRead.Wait().error, boost::asio::error::in_progress);
  log.WaitFor("illegal read");
  // A zero-length read completes at once.
  EXPECT_FALSE(Await([&](auto h) { accepted->Read(&b, 0, h); }).error);
  unsigned char x = 42;
  EXPECT_FALSE(Await([&](auto h) { accepted->Write(&x, 1, h); }).error);
  EXPECT_EQ(firstRead.Wait().bytes, 1u);
  EXPECT_EQ(a, 42);
  // The stream still works after the refusals.
  stream->Close();
}

TEST(TunnelStreams, CloseWithUnsentBytesSoftClosesThenDisconnectsOnceTheyAreOut)
{
  // The peer accepts with a 4096-byte window: the client may send 4096 bytes at first.
  StreamPair pair("proc=close", 8192);
  auto& [peer, client, accepted, stream] = pair;

  const auto data = Pattern(4196);
  EXPECT_EQ(Await([&](auto h) { stream->Write(data.data(), 4196, h); }).bytes, 4196u);
  stream->Close(); // 100 bytes wait for credit
  const std::size_t softAt = peer.tap.WaitFor(Packet(multi_stream::kSoftClose, 2));
  std::vector<unsigned char> received(4196);
  EXPECT_EQ(Await([&](auto h) { accepted->Read(received.data(), 4196, h); }).bytes, 4196u);
  EXPECT_EQ(received, data);
  peer.tap.WaitFor(Packet(multi_stream::kDisconnect, 2), softAt);
  EXPECT_EQ(Await([&](auto h) { accepted->Read(received.data(), 1, h); }).error, boost::asio::error::eof);
}

// The peer answers, writes more than its credit and closes: its soft close ends the client's
// writing, not its reading. The client asks for the response only afterwards and still gets it,
// then every byte, then the end.
TEST(TunnelStreams, ResponseAskedForAfterThePeersSoftCloseIsStillGiven)
{
  PeerSide peer;
  ClientSide client;
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());
  const auto data = Pattern(5000);
  Ptr<Stream> accepted(new Stream(peer.mux, 8192, 4096));
  accepted->Accept([&, accepted](const boost::system::error_code& e, const std::string&) {
    if (e)
      return;
    accepted->Response("status=200");
    accepted->Write(data.data(), 5000, [](const boost::system::error_code&, std::size_t) {});
    accepted->Close(); // 904 bytes wait for credit
  });
  Ptr<Stream> stream(new Stream(client.mux, 4096, 4096));
  EXPECT_FALSE(Await([&](auto h) {
                 stream->Connect("proc=answers_early", -1,
                                 [h](const boost::system::error_code& e) { h(e, 0); });
               }).error);
  client.tap.WaitFor(Packet(multi_stream::kSoftClose, 2));
  Signal<TextResult> answered;
  stream->WaitResponse([&](const boost::system::error_code& e, const std::string& t) {
    answered.Set({e, t});
  });
  const TextResult response = answered.Wait();
  EXPECT_FALSE(response.error) << response.error.message();
  EXPECT_EQ(response.text, "status=200");
  std::vector<unsigned char> received(5000);
  EXPECT_EQ(Await([&](auto h) { stream->Read(received.data(), 5000, h); }).bytes, 5000u);
  EXPECT_EQ(received, data);
  EXPECT_EQ(Await([&](auto h) { stream->Read(received.data(), 1, h); }).error, boost::asio::error::eof);
}

// The peer answers, writes more than the client's window and closes softly; the client closes
// without reading. The peer's rest waits for credit the client will never return, so the client's
// close must end the stream on both sides rather than wait for the peer's disconnect.
TEST(TunnelStreams, ClientCloseAfterThePeersSoftCloseEndsTheStreamOnBothSides)
{
  PeerSide peer;
  ClientSide client;
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());
  const auto data = Pattern(10000);
  Ptr<Stream> accepted(new Stream(peer.mux, 8192, 4096));
  accepted->Accept([&, accepted](const boost::system::error_code& e, const std::string&) {
    if (e)
      return;
    accepted->Response("status=200");
    accepted->Write(data.data(), 10000, [](const boost::system::error_code&, std::size_t) {});
    accepted->Close(); // 5904 bytes wait for credit
  });
  TextResult response;
  Ptr<Stream> stream = client.Open("proc=floods", &response);
  EXPECT_FALSE(response.error) << response.error.message();
  client.tap.WaitFor(Packet(multi_stream::kSoftClose, 2));

  stream->Close();
  peer.tap.WaitFor(Packet(multi_stream::kDisconnect, 2));
  unsigned char byte = 0;
  EXPECT_EQ(Await([&](auto h) { stream->Read(&byte, 1, h); }).error, boost::asio::error::connection_aborted);
  EXPECT_EQ(client.thread.Run([&] { return client.mux->StreamCount(); }), 0u);
  EXPECT_EQ(peer.thread.Run([&] { return peer.mux->StreamCount(); }), 0u);
}

// Operations asked on the I/O thread itself never complete inside the call: they run after it, in
// the order asked, and the connect and the first data reach the peer.
TEST(TunnelStreams, OperationsAskedOnTheIoThreadRunAfterTheCallInOrder)
{
  StreamPair first("proc=first"); // the tunnel is up
  PeerSide& peer = first.peer;
  ClientSide& client = first.client;
  auto acceptor = peer.Acceptor();
  Ptr<Stream> stream(new Stream(client.mux, 4096, 4096));
  const std::vector<unsigned char> bytes = Pattern(100);
  std::vector<std::string> order; // only touched on the client's I/O thread
  Signal<std::size_t> written;
  const std::size_t completedInside = client.thread.Run([&] {
    stream->Connect("proc=second", -1, [&](const boost::system::error_code& e) {
      order.push_back(e ? e.message() : "connected");
    });
    stream->Write(bytes.data(), 100, [&](const boost::system::error_code& e, std::size_t n) {
      order.push_back(e ? e.message() : "written");
      written.Set(n);
    });
    return order.size();
  });
  EXPECT_EQ(completedInside, 0u);
  EXPECT_EQ(written.Wait(), 100u);
  EXPECT_EQ(client.thread.Run([&] { return order; }), (std::vector<std::string>{"connected", "written"}));
  const std::size_t connect = peer.tap.WaitFor(Packet(multi_stream::kConnect, 4));
  const std::size_t data = peer.tap.WaitFor(Packet(multi_stream::kData, 4), connect);
  EXPECT_EQ(peer.tap.Packets()[data].dataLength, 100u);
}

// Payloads of the largest size leave from the send ring in writes gathered with the staged bytes
// before them (a header, a credit); a socket buffer of a few KB cuts such writes short again and
// again, within the staged bytes and within the payload, and the peer still receives every byte
// in order, in packets of the largest size.
TEST(TunnelStreams, LargestPayloadsCutShortBySmallSocketBuffersArriveIntact)
{
  auto options = FastOptions();
  options.maxDataPayload = multi_stream::kMaxPacketData;
  PeerSide peer(nullptr, options);
  ClientSide client(nullptr, options, FastTiming(), 4096);
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());
  constexpr std::uint32_t kWindow = 262144;
  auto accepted = peer.Acceptor("status=200", kWindow);
  auto stream = client.Open("proc=upload", nullptr, kWindow);
  peer.requests.Wait();

  // Over a megabyte: the ring wraps, so payloads leave in two slices as well as in one.
  const auto data = Pattern(1100000);
  const auto size = static_cast<std::uint32_t>(data.size());
  std::vector<unsigned char> received(data.size());
  Signal<IoResult> read;
  accepted->Read(received.data(), size, [&](const boost::system::error_code& e, std::size_t n) { read.Set({e, n}); });
  EXPECT_EQ(Await([&](auto h) { stream->Write(data.data(), size, h); }).bytes, size);
  EXPECT_EQ(read.Wait().bytes, size);
  EXPECT_EQ(received, data);

  const DataSeen seen = DataOf(peer.tap, 2);
  EXPECT_EQ(seen.largest, multi_stream::kMaxPacketData);
  EXPECT_EQ(seen.total, size);
}
