// A raw peer that writes hand-made packets to the client's multiplexer: ping answers, the accept
// queue of the site tool's build, every protocol violation taking the tunnel down with its text,
// and floods of requests whose replies the peer never reads.
#include "MultiStream/tests/TunnelFixture.h"
#include "MultiStream/tests/support/HeapInUse.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <sys/socket.h>
#include <sys/time.h>

using namespace multi_stream_test;

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes kClientHello{0x42, 0x06, 0x54, 0x43, 0x4D, 0x53, 0x43};

// Accepts the client's connections on a blocking socket; reads are bounded by the event limit.
class RawPeer {
public:
  RawPeer() : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {}
  multi_stream::tcp::Endpoint Endpoint() const { return m_acceptor.local_endpoint(); }

  void Accept()
  {
    m_socket = std::make_unique<boost::asio::ip::tcp::socket>(m_io);
    m_acceptor.accept(*m_socket);
    timeval limit{static_cast<time_t>(std::chrono::seconds(kEventLimit).count()), 0};
    ::setsockopt(m_socket->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  // Starts the client's tunnel towards this peer and takes its connection and hello.
  void Serve(ClientSide& client)
  {
    client.tunnel->TunnelUp(Endpoint());
    AcceptHello();
  }
  void AcceptHello()
  {
    Accept();
    EXPECT_EQ(Receive(7), kClientHello);
  }
  void Send(const Bytes& bytes) { boost::asio::write(*m_socket, boost::asio::buffer(bytes)); }
  boost::asio::ip::tcp::socket& Socket() { return *m_socket; }
  Bytes Receive(std::size_t n)
  {
    Bytes bytes(n);
    boost::asio::read(*m_socket, boost::asio::buffer(bytes));
    return bytes;
  }

private:
  boost::asio::io_context m_io;
  boost::asio::ip::tcp::acceptor m_acceptor;
  std::unique_ptr<boost::asio::ip::tcp::socket> m_socket;
};

Bytes Connect(std::uint8_t id, const std::string& text)
{
  const unsigned char header[] = {0x42, 0x01, 0, 0, 0, id, 0, 0, 0x10, 0, 0, 0, 0, static_cast<unsigned char>(text.size())};
  Bytes b(sizeof header + text.size());
  std::copy(std::begin(header), std::end(header), b.begin());
  std::copy(text.begin(), text.end(), b.begin() + sizeof header);
  return b;
}

Bytes Data(std::uint8_t id, std::size_t n)
{
  const unsigned char header[] = {0x42, 0x04, 0, 0, 0, id, static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
  Bytes b(sizeof header + n, 'e');
  std::copy(std::begin(header), std::end(header), b.begin());
  return b;
}

} // namespace

TEST(TunnelProtocol, PingRequestsAreAnsweredWithTheirOwnStreamId)
{
  RawPeer peer;
  ClientSide client;
  peer.Serve(client);
  for (Bytes id : {Bytes{0x4B, 0x41, 0x50, 0x52}, Bytes{1, 2, 3, 4}}) {
    Bytes request{0x42, 0x07};
    request.insert(request.end(), id.begin(), id.end());
    peer.Send(request);
    Bytes reply{0x42, 0x08};
    reply.insert(reply.end(), id.begin(), id.end());
    EXPECT_EQ(peer.Receive(6), reply);
  }
}

TEST(TunnelProtocol, KeepAlivePingIsSentAfterTheIdleTicksAndItsReplyIsAccepted)
{
  RawPeer peer;
  auto options = FastOptions();
  options.keepAliveInterval = 2;
  options.keepAliveTick = std::chrono::milliseconds(5); // the idle ticks the pings wait for
  options.keepAliveReplyTimeout = 1000;                 // the test's reply is never late
  ClientSide client(nullptr, options);
  peer.Serve(client);
  const Bytes ping{0x42, 0x07, 0x4B, 0x41, 0x50, 0x52};
  EXPECT_EQ(peer.Receive(6), ping);
  peer.Send({0x42, 0x08, 0x4B, 0x41, 0x50, 0x52});
  EXPECT_EQ(peer.Receive(6), ping); // armed again: the next ping follows the next idle ticks
}

TEST(TunnelProtocol, AcceptQueueOverflowDisconnectsTheOldestPendingConnect)
{
  RawPeer peer;
  LogCapture log({"MultiStream.MultiStream"});
  auto options = FastOptions();
  options.acceptQueueLimit = 2;
  ClientSide client(nullptr, options);
  peer.Serve(client);
  peer.Send(Connect(3, "one"));
  peer.Send(Connect(5, "two"));
  peer.Send(Connect(7, "three"));
  EXPECT_EQ(peer.Receive(6), (Bytes{0x42, 0x00, 0, 0, 0, 3}));
  EXPECT_EQ(log.WaitFor("accept queue overflow").text, "disconnecting stream because of accept queue overflow: three");

  // A waiting acceptor takes the oldest pending connect with its early data.
  peer.Send(Data(5, 10));
  Ptr<Stream> acceptor(new Stream(client.mux, 4096, 8192));
  Signal<TextResult> accepted;
  acceptor->Accept([&](const boost::system::error_code& e, const std::string& t) { accepted.Set({e, t}); });
  EXPECT_EQ(accepted.Wait().text, "two");
  // Credit for the rest of its window beyond the 4096 bytes the peer counted on.
  EXPECT_EQ(peer.Receive(10), (Bytes{0x42, 0x03, 0, 0, 0, 5, 0, 0, 0x10, 0x00}));
  std::vector<unsigned char> early(10);
  EXPECT_EQ(Await([&](auto h) { acceptor->Read(early.data(), 10, h); }).bytes, 10u);
  EXPECT_EQ(early, std::vector<unsigned char>(10, 'e'));
}

TEST(TunnelProtocol, ViolationsTakeTheTunnelDownWithTheirText)
{
  struct Case {
    const char* name;
    std::vector<Bytes> sent;
    const char* logged;
  } cases[] = {
      {"reply without a ping", {{0x42, 0x08, 0x4B, 0x41, 0x50, 0x52}}, "unexpected keep alive ping reply"},
      {"hello to a client", {{0x42, 0x06, 0x54, 0x43, 0x4D, 0x53, 0x83}}, "unkown packet"},
      {"wrong marker", {{0x41, 0x00, 0, 0, 0, 2}}, "corrupt tunnel stream"},
      {"early data beyond 4096 bytes", {Connect(3, "x"), Data(3, 4096), Data(3, 1)}, "too much data for pending connect stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer peer;
    LogCapture log({"MultiStream.MultiStream"});
    auto options = FastOptions();
    options.acceptQueueLimit = 64;
    ClientSide client(nullptr, options);
    peer.Serve(client);
    for (const auto& bytes : c.sent)
      peer.Send(bytes);
    EXPECT_EQ(log.WaitFor("decode exception causing tunnel down").text,
              std::string("decode exception causing tunnel down: ") + c.logged);
    log.WaitFor("tunnel down");
    // The client connects again at once.
    peer.AcceptHello();
  }
}

TEST(TunnelProtocol, DataBeyondTheStreamsCreditBreaksTheTunnel)
{
  LogCapture log({"MultiStream.MultiStream"});
  StreamPair pair("proc=flood");
  auto& [peer, client, accepted, stream] = pair;
  // The peer's stream pretends to hold more credit than the client granted.
  peer.thread.Run([&] { return accepted->sendCredit += 100; });
  const std::vector<unsigned char> data(4196, 'f');
  EXPECT_FALSE(Await([&](auto h) { accepted->Write(data.data(), 4196, h); }).error);
  EXPECT_EQ(log.WaitFor("decode exception").text, "decode exception causing tunnel down: receive buffer overflow");
}

TEST(TunnelProtocol, UnansweredPingTakesTheTunnelDownAndTheClientReconnects)
{
  RawPeer peer;
  LogCapture log({"MultiStream.MultiStream"});
  auto options = FastOptions();
  options.keepAliveInterval = 1;
  options.keepAliveReplyTimeout = 3;
  options.keepAliveTick = std::chrono::milliseconds(5); // the ticks the unanswered ping waits out
  ClientSide client(nullptr, options);
  peer.Serve(client);
  EXPECT_EQ(peer.Receive(6), (Bytes{0x42, 0x07, 0x4B, 0x41, 0x50, 0x52}));
  auto line = log.WaitFor("tunnel down due to keep alive timeout");
  EXPECT_EQ(line.priority, Poco::Message::PRIO_WARNING);
  peer.AcceptHello();
}

// A peer that floods the client with requests that each ask for a reply (pings; connects nobody
// accepts, each refused with a disconnect) and never reads: the tunnel is taken down once the
// replies waiting unsent reach their limit, the memory the flood costs stays within a few MiB,
// and a tunnel beside it keeps carrying its stream.
TEST(TunnelProtocol, PeerThatNeverReadsItsRepliesIsCutOffWithinBoundedMemory)
{
  constexpr std::size_t kFlood = 32u << 20;
  constexpr std::size_t kBound = 8u << 20;
  struct Case {
    const char* name;
    Bytes request;
  } cases[] = {
      {"pings", {0x42, 0x07, 0x4B, 0x41, 0x50, 0x52}},
      {"connects nobody accepts", Connect(3, "x")},
  };
  StreamPair beside("proc=beside");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer peer;
    LogCapture log({"MultiStream.MultiStream"});
    // No packet tap here: it would keep a record of every packet of the flood.
    IoThread thread;
    Ptr<multi_stream::tcp::TunnelTcpClient> tunnel(
        new multi_stream::tcp::TunnelTcpClient(thread.io, nullptr, 0, 0, FastTiming()));
    Ptr<multi_stream::MultiStream> mux(new multi_stream::MultiStream(tunnel, FastOptions()));
    tunnel->TunnelUp(peer.Endpoint());
    peer.AcceptHello();
    Bytes chunk;
    while (chunk.size() < 65536)
      chunk.insert(chunk.end(), c.request.begin(), c.request.end());
    const std::size_t baseline = HeapInUse();
    boost::system::error_code refused;
    for (std::size_t sent = 0; sent < kFlood && !refused; sent += chunk.size())
      boost::asio::write(peer.Socket(), boost::asio::buffer(chunk), refused);
    EXPECT_LT(HeapGrowthSince(baseline), kBound);
    EXPECT_EQ(log.WaitFor("decode exception causing tunnel down").text,
              "decode exception causing tunnel down: peer does not read its replies");

    const std::vector<unsigned char> out(3000, 'b');
    std::vector<unsigned char> in(3000);
    Signal<IoResult> read;
    beside.accepted->Read(in.data(), 3000, [&](const boost::system::error_code& e, std::size_t n) {
      read.Set({e, n});
    });
    EXPECT_FALSE(Await([&](auto h) { beside.stream->Write(out.data(), 3000, h); }).error);
    EXPECT_EQ(read.Wait().bytes, 3000u);
    EXPECT_EQ(in, out);
    tunnel->Close();
    mux.reset();
    tunnel.reset();
    thread.Stop();
  }
}

// Data and the peer's end arriving in one socket read while a partial read waits: the read
// completes with the bytes it took, what it had no room for is drained by the next reads, and
// only then does a read meet the end of the stream.
TEST(TunnelProtocol, PartialReadWaitingWhenDataAndTheEndArriveTogetherKeepsEveryByte)
{
  struct Case {
    const char* name;
    std::vector<std::size_t> packets; // payload sizes, sent with the end in one write
    std::uint32_t readSize;
    std::vector<std::size_t> reads; // what the partial reads give before the end of the stream
  } cases[] = {
      {"one packet", {300}, 1000, {300}},
      {"three packets", {300, 300, 300}, 1000, {900}},
      {"more than the read holds", {300, 300, 300}, 500, {500, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer peer;
    ClientSide client;
    Ptr<Stream> acceptor(new Stream(client.mux, 4096, 4096));
    Signal<TextResult> accepted;
    acceptor->Accept([&](const boost::system::error_code& e, const std::string& t) { accepted.Set({e, t}); });
    peer.Serve(client);
    peer.Send(Connect(3, "call"));
    EXPECT_EQ(accepted.Wait().text, "call");
    std::vector<unsigned char> received(4096);
    Signal<IoResult> first;
    acceptor->ReadSome(received.data(), c.readSize,
                       [&](const boost::system::error_code& e, std::size_t n) { first.Set({e, n}); });
    client.thread.Run([] { return 0; }); // the read waits on the I/O thread
    Bytes together;
    for (std::size_t n : c.packets) {
      const Bytes packet = Data(3, n);
      together.insert(together.end(), packet.begin(), packet.end());
    }
    together.insert(together.end(), {0x42, 0x00, 0, 0, 0, 3});
    peer.Send(together);

    std::vector<std::size_t> reads;
    IoResult got = first.Wait();
    std::size_t total = 0;
    while (!got.error && got.bytes > 0 && reads.size() < 4) {
      reads.push_back(got.bytes);
      total += got.bytes;
      got = Await([&](auto h) { acceptor->ReadSome(received.data() + total, c.readSize, h); });
    }
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(got.error, boost::asio::error::eof);
    EXPECT_EQ(std::vector<unsigned char>(received.begin(), received.begin() + total),
              std::vector<unsigned char>(total, 'e'));
  }
}

// A peer's connect that names a stream id already open on the connection (a stream it opened
// before, or one this side opened) is a broken peer: the tunnel goes down with its text. Of two
// connects waiting for acceptors under one id, only the first is accepted. Every stream accepted
// on the connection ends with it: none is left outside the stream table, where the end of the
// connection could not reach it and its id would carry over to the next one.
TEST(TunnelProtocol, ConnectReusingAStreamIdInUseIsNeverAcceptedOutsideTheStreamTable)
{
  struct Case {
    const char* name;
    bool ownStreamFirst; // the client opens stream 2 before the peer's connects
    std::uint32_t acceptQueueLimit;
    bool acceptLater; // the acceptors come once the connects wait for them
    std::vector<Bytes> sent;
    std::size_t breaks; // lines "stream id already in use"
  } cases[] = {
      {"id of a stream the peer opened", false, 0, false, {Connect(3, "one"), Connect(3, "two")}, 1},
      {"id of the client's own stream", true, 0, false, {Connect(2, "one")}, 1},
      {"id of a connect waiting for an acceptor", false, 64, true, {Connect(5, "one"), Connect(5, "two")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawPeer peer;
    LogCapture log({"MultiStream.MultiStream"});
    // Before the client: an acceptor that is never matched hears of the tunnel's close.
    struct Acceptor {
      Ptr<Stream> stream;
      Signal<TextResult> accepted;
      Signal<IoResult> read;
      unsigned char buffer[16] = {};
    } acceptors[2];
    auto options = FastOptions();
    options.acceptQueueLimit = c.acceptQueueLimit;
    ClientSide client(nullptr, options);
    auto accept = [&] {
      for (Acceptor& a : acceptors) {
        a.stream = new Stream(client.mux, 4096, 4096);
        a.stream->Accept([&a](const boost::system::error_code& e, const std::string& t) {
          a.accepted.Set({e, t});
          if (!e)
            a.stream->Read(a.buffer, sizeof a.buffer,
                           [&a](const boost::system::error_code& r, std::size_t n) {
                             a.read.Set({r, n});
                           });
        });
      }
      client.thread.Run([] { return 0; }); // the accepts have run
    };
    if (!c.acceptLater)
      accept();
    peer.Serve(client);
    Ptr<Stream> own;
    if (c.ownStreamFirst) {
      own = new Stream(client.mux, 4096, 4096);
      EXPECT_FALSE(Await([&](auto h) {
                     own->Connect("mine", -1, [h](const boost::system::error_code& e) { h(e, 0); });
                   }).error);
      EXPECT_EQ(client.IdOf(own), 2u);
    }
    // The connects, then the end of the connection, in the one byte stream the client reads in
    // order.
    for (const auto& bytes : c.sent)
      peer.Send(bytes);
    if (c.acceptLater) {
      // A ping's reply, or the end of the connection, tells that the connects were taken.
      peer.Send({0x42, 0x07, 0x4B, 0x41, 0x50, 0x52});
      Bytes reply(6);
      boost::system::error_code ended;
      boost::asio::read(peer.Socket(), boost::asio::buffer(reply), ended);
      accept();
    }
    peer.Socket().close();
    log.WaitFor("tunnel down");
    client.thread.Run([] { return 0; }); // the turn that ended the connection is over

    EXPECT_EQ(log.Count("decode exception causing tunnel down: stream id already in use"), c.breaks);
    for (Acceptor& a : acceptors) {
      if (a.accepted.Count() == 0 || a.accepted.Wait().error)
        continue;
      EXPECT_EQ(a.read.Count(), 1u) << a.accepted.Wait().text << " was accepted and still waits";
      if (a.read.Count() == 1) {
        EXPECT_EQ(a.read.Wait().error, boost::asio::error::network_down);
      }
    }
    // The acceptors' streams go before the client whose I/O objects they use; the acceptors
    // themselves, whose signals the client's handlers set, stay until after it.
    for (Acceptor& a : acceptors)
      a.stream = nullptr;
  }
}

// A peer that opens a stream under the id the client would give its next stream does not take it
// from the client's stream: that one gets the next id free, answers reach it, and the end of the
// connection ends it.
TEST(TunnelProtocol, ConnectAfterThePeerTookTheNextIdGoesOutUnderAFreeId)
{
  RawPeer peer;
  LogCapture log({"MultiStream.MultiStream"});
  Signal<TextResult> accepted;
  Signal<TextResult> answered;
  ClientSide client;
  Ptr<Stream> acceptor(new Stream(client.mux, 4096, 4096));
  acceptor->Accept([&](const boost::system::error_code& e, const std::string& t) { accepted.Set({e, t}); });
  peer.Serve(client);
  peer.Send(Connect(2, "theirs"));
  EXPECT_EQ(accepted.Wait().text, "theirs");

  Ptr<Stream> own(new Stream(client.mux, 4096, 4096));
  EXPECT_FALSE(Await([&](auto h) {
                 own->Connect("mine", -1, [h](const boost::system::error_code& e) { h(e, 0); });
               }).error);
  own->WaitResponse([&](const boost::system::error_code& e, const std::string& t) { answered.Set({e, t}); });
  EXPECT_EQ(client.IdOf(own), 4u);
  const Bytes connect = peer.Receive(18);
  EXPECT_EQ(Bytes(connect.begin(), connect.begin() + 6), (Bytes{0x42, 0x01, 0, 0, 0, 4}));
  // The answer under the id the connect went out with, then a ping whose reply tells it was taken.
  peer.Send({0x42, 0x02, 0, 0, 0, connect[5], 0, 0, 0, 2, 'o', 'k', 0x42, 0x07, 0x4B, 0x41, 0x50, 0x52});
  EXPECT_EQ(peer.Receive(6), (Bytes{0x42, 0x08, 0x4B, 0x41, 0x50, 0x52}));
  client.thread.Run([] { return 0; });
  ASSERT_EQ(answered.Count(), 1u) << "the answer did not reach the client's stream";
  EXPECT_EQ(answered.Wait().text, "ok");

  Signal<IoResult> read;
  unsigned char buffer[16];
  own->Read(buffer, sizeof buffer, [&](const boost::system::error_code& e, std::size_t n) {
    read.Set({e, n});
  });
  client.thread.Run([] { return 0; });
  peer.Socket().close();
  log.WaitFor("tunnel down");
  client.thread.Run([] { return 0; });
  ASSERT_EQ(read.Count(), 1u) << "the client's stream still waits after the connection ended";
  EXPECT_EQ(read.Wait().error, boost::asio::error::network_down);
}
