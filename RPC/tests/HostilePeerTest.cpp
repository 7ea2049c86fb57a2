// Far ends that send what no honest peer sends: floods of empty or one-byte messages that never
// end their list, and lists nobody consumes. Each reader refuses them or holds back within its
// stated bound, measured with the allocator's statistics, and the tunnel under a failed call keeps
// carrying the next one.
#include "MultiStream/tests/support/HeapInUse.h"
#include "RPC/CallRequest.h"
#include "RPC/tests/support/EchoServer.h"
#include "RPC/tests/support/RpcPeer.h"

#include <gtest/gtest.h>

using namespace rpc_test;
using multi_stream_test::ClientSide;
using multi_stream_test::HeapGrowthSince;
using multi_stream_test::HeapInUse;
using multi_stream_test::IoThread;
using multi_stream_test::PeerSide;

namespace {

const Bytes kEmptyMessages{0x00, 0xAB};
const Bytes kOneByteMessages{0x01, 0xAB, 0x07};
const Bytes kEmptyLists{0x00, 0xAA};

// A stream whose reads return a pattern over and over, total bytes in all, then end of file;
// the flood itself takes no memory.
class FloodStream : public FakeStream {
public:
  FloodStream(rpc::IoService& io, Bytes pattern, std::size_t total)
      : FakeStream(io), m_pattern(std::move(pattern)), m_left(total)
  {
  }
  void ReadSome(void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(length, m_left));
    auto* out = static_cast<unsigned char*>(data);
    for (std::uint32_t i = 0; i < n; ++i, m_at = (m_at + 1) % m_pattern.size())
      out[i] = m_pattern[m_at];
    m_left -= n;
    const boost::system::error_code error = n ? boost::system::error_code() : boost::asio::error::eof;
    boost::asio::post(GetIoService(), [handler = std::move(handler), error, n] { handler(error, n); });
  }

private:
  Bytes m_pattern;
  std::size_t m_left;
  std::size_t m_at = 0;
};

} // namespace

TEST(HostilePeer, FloodOfTinyMessagesFailsTheSlotReaderWithinItsLimit)
{
  constexpr std::uint64_t kLimit = 1u << 20;
  for (const Bytes& pattern : {kEmptyMessages, kOneByteMessages}) {
    SCOPED_TRACE(pattern.size());
    rpc::IoService io;
    rpc::Ptr<FloodStream> stream(new FloodStream(io, pattern, 16u << 20));
    rpc::Ptr<rpc::MessageSlotRead> reader(new rpc::MessageSlotRead(stream, io, 4096, kLimit));
    const std::size_t baseline = HeapInUse();
    std::size_t growth = 0;
    boost::system::error_code error;
    reader->Read([&](const boost::system::error_code& e, serial::MessageList&) {
      error = e;
      growth = HeapGrowthSince(baseline); // the refused list is still held here
    });
    io.run();
    EXPECT_EQ(error, rpc::FramingError());
    // The limit counts the list's bytes and nodes; one partly filled buffer comes on top.
    EXPECT_LT(growth, kLimit + serial::kMessageBufferSize + 4096);
  }
}

TEST(HostilePeer, UnconsumedFloodOfEmptyListsSpendsTheQueueWindow)
{
  constexpr std::int32_t kWindow = 65536;
  rpc::IoService io;
  rpc::Ptr<FloodStream> stream(new FloodStream(io, kEmptyLists, 16u << 20));
  rpc::Ptr<rpc::MessageQueueRead> reader(new rpc::MessageQueueRead(stream, kWindow, io, 4096));
  const std::size_t baseline = HeapInUse();
  reader->Start();
  io.run(); // ends once the reader holds back
  EXPECT_LE(reader->Window(), 0);
  EXPECT_FALSE(reader->Reading());
  EXPECT_LT(HeapGrowthSince(baseline), 2u * kWindow);
  std::size_t queued = 0;
  for (serial::MessageList list; !reader->TryRead(list); serial::MessageList::Free(list))
    ++queued;
  EXPECT_LE(queued, kWindow / rpc::kNodeCost + 1);
}

namespace {

// Over a tunnel: the far end answers "proc=flood" with endless empty messages in one list and
// echoes every other call.
class FloodingServer : public EchoServer {
public:
  explicit FloodingServer(PeerSide& peer) : EchoServer(peer.mux, peer.thread.io, kOnAccept, 65536)
  {
    while (m_chunk.size() < 65536)
      m_chunk.insert(m_chunk.end(), kEmptyMessages.begin(), kEmptyMessages.end());
  }

protected:
  void Answer(const rpc::Ptr<rpc::Response>& response, const std::string& text,
              serial::MessageList& list) override
  {
    if (text == "proc=flood")
      Flood(response, 0);
    else
      EchoServer::Answer(response, text, list);
  }

private:
  // Writes the flood until the caller ends the stream (or 64 MiB are out).
  void Flood(const rpc::Ptr<rpc::Response>& response, std::size_t sent)
  {
    if (sent >= (64u << 20))
      return response->Close();
    response->Write(
        m_chunk.data(), static_cast<std::uint32_t>(m_chunk.size()),
        [self = shared_from_this(), response, sent, this](const boost::system::error_code& e, std::size_t n) {
          if (!e)
            Flood(response, sent + n);
        });
  }

  Bytes m_chunk;
};

struct Outcome {
  boost::system::error_code error;
  std::vector<Bytes> messages;
  std::size_t heapGrowth = 0;
};

Outcome Call(rpc::Ptr<rpc::Endpoint>& endpoint, IoThread& caller, const std::string& text,
             std::size_t baseline)
{
  rpc::Ptr<rpc::client::CallRequest> call(new rpc::client::CallRequest(endpoint, caller.io));
  Signal<Outcome> done;
  serial::MessageList request = MakeList({Filled(100)});
  call->Call(
      text, request,
      [&done, baseline](const boost::system::error_code& e, const std::string&, serial::MessageList& m) {
        done.Set({e, ReadList(m), HeapGrowthSince(baseline)});
      });
  return done.Wait();
}

} // namespace

TEST(HostilePeer, CallFloodedWithEmptyMessagesFailsWithinTheReadersLimitAndTheTunnelCarriesOn)
{
  IoThread caller;
  PeerSide peer;
  ClientSide client;
  client.tunnel->TunnelUp(peer.tunnel->Endpoint());
  std::make_shared<FloodingServer>(peer)->Arm();
  rpc::Ptr<rpc::Endpoint> endpoint(new rpc_multi_stream::Endpoint(client.mux));
  EXPECT_EQ(Call(endpoint, caller, "proc=echo", 0).messages, std::vector<Bytes>{Filled(100)});

  const std::size_t baseline = HeapInUse();
  Outcome flooded = Call(endpoint, caller, "proc=flood", baseline);
  EXPECT_EQ(flooded.error, rpc::FramingError());
  EXPECT_LT(flooded.heapGrowth, rpc::kDefaultMaxListBytes);

  Outcome after = Call(endpoint, caller, "proc=echo", 0);
  EXPECT_FALSE(after.error) << after.error.message();
  EXPECT_EQ(after.messages, std::vector<Bytes>{Filled(100)});
  client.tunnel->Close();
  caller.Stop();
}
