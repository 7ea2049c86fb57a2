// Benchmark of the live publisher: 100 000 position-sized events from PostEvent to the data_logger
// service's acknowledgement over a loopback tunnel, against one streamed RPC call carrying the
// same compressed event messages as one request list to an echoing peer over the same kind of
// tunnel, measured in the same run ("publish/call"). The call moves the bytes twice (there and
// back) and needs no per-event acknowledgement, so the ratio shows what the publisher's per-event
// work and acknowledgements cost beyond the transport.
#include "vesk/DataLoggerClient/Publish.h"
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"
#include "vesk/DataLoggerCore/SerializeEventCompress.h"
#include "vesk/client/DataLoggerTunnel.h"
// The test peer's service, compiled here: its source belongs to the test program's batches.
#include "vesk/tests/support/DataLoggerService.cpp"

#include "MultiStream/TunnelTcpClient.h"
#include "RPC/CallRequest.h"
#include "RPC/StreamBufferMessage.h"
#include "RPC/tests/support/EchoServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using data_logger::core::Event;
using data_logger::core::EventPtr;

// 100 000 unless VELMORA_BENCH_EVENTS says otherwise.
const int kEvents = [] {
  const char* text = std::getenv("VELMORA_BENCH_EVENTS");
  return text ? std::atoi(text) : 100000;
}();

std::string Record(int i)
{
  std::string e(118, '\0');
  for (std::size_t k = 0; k < e.size(); ++k)
    e[k] = static_cast<char>((i * 7 + k * 13) % 251);
  return e;
}

void WaitUntil(const std::function<bool()>& done)
{
  const auto end = Clock::now() + std::chrono::seconds(120);
  while (!done() && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

double PublishSeconds()
{
  multi_stream_test::PeerSide peer;
  qelv_vesk::test::DataLoggerService service(peer);
  char templ[] = "/tmp/velmora-publishbench-XXXXXX";
  const std::string folder = ::mkdtemp(templ);
  double seconds = 0;
  {
    auto storage = std::make_shared<data_logger::core::EventQueueStoreSQLite::Storage>();
    storage->Create(folder + "/store");
    auto store = std::make_shared<data_logger::core::EventQueueStoreSQLite>(
        storage, std::make_shared<data_logger::core::SerializeEventBinary>(), "bench");
    qelv_vesk::DataLoggerTunnel tunnel(multi_stream_test::FastTiming(), multi_stream_test::FastOptions());
    data_logger::client::PublishConfig config;
    config.queueLimit = 1 << 30;
    config.storeLimitMs = 600000;
    config.livenessLimitMs = 600000;
    rpc::Ptr<data_logger::client::Publish> live(new data_logger::client::Publish(
        tunnel.Endpoint(), tunnel.PublishingIo(), {"ctx", "halvex", "bench"}, store, config));
    live->Start();
    tunnel.TunnelClient().TunnelUp(peer.tunnel->Endpoint());
    WaitUntil([&] { return live->GetState() == data_logger::client::PublishConnection::kConnected; });
    std::vector<EventPtr> events;
    for (int i = 0; i < kEvents; ++i)
      events.emplace_back(new Event(Record(i)));
    const auto start = Clock::now();
    for (const auto& e : events)
      live->PostEvent(e);
    WaitUntil([&] { return service.Acknowledged() >= static_cast<std::size_t>(kEvents); });
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    live->Stop();
    WaitUntil([&] { return live->GetState() == data_logger::client::PublishConnection::kStopped; });
    live.reset();
    tunnel.TunnelClient().Close();
  }
  std::filesystem::remove_all(folder);
  return seconds;
}

double CallSeconds()
{
  multi_stream_test::PeerSide peer;
  auto echo = std::make_shared<rpc_test::EchoServer>(peer.mux, peer.thread.io);
  peer.thread.Run([&] {
    echo->Arm();
    return 0;
  });
  // The same event messages the publisher sends, one compressed message each, in one list.
  serial::MessageList request;
  {
    data_logger::core::SerializeEventCompress serializer(std::make_shared<data_logger::core::SerializeEventBinary>());
    serial::MessageListNode* last = nullptr;
    for (int i = 0; i < kEvents; ++i) {
      serial::MessageList one;
      {
        serial::StreamBufferWriteMessage<unsigned char> stream(one);
        serializer.Write(stream, Event(Record(i)));
      }
      serial::MessageListNode* head = one.first;
      one.first = nullptr;
      if (last)
        last->next = head;
      else
        request.first = head;
      for (last = head; last->next; last = last->next) {
      }
    }
  }
  double seconds = 0;
  {
    qelv_vesk::DataLoggerTunnel tunnel(multi_stream_test::FastTiming(), multi_stream_test::FastOptions());
    tunnel.TunnelClient().TunnelUp(peer.tunnel->Endpoint());
    rpc::Ptr<rpc::Endpoint> endpoint = tunnel.Endpoint();
    std::promise<void> done;
    const auto start = Clock::now();
    rpc::Ptr<rpc::client::CallRequest> call(new rpc::client::CallRequest(endpoint, tunnel.PublishingIo()));
    call->Call("service=echo", request,
               [&](const boost::system::error_code&, const std::string&, serial::MessageList&) { done.set_value(); });
    done.get_future().wait_for(std::chrono::seconds(120));
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    call.reset();
    tunnel.TunnelClient().Close();
  }
  return seconds;
}

void BM_PublishEventsVsStreamedCall(benchmark::State& state)
{
  double publish = 0, call = 0;
  for (auto _ : state) {
    publish += PublishSeconds();
    call += CallSeconds();
  }
  const double n = double(kEvents) * double(state.iterations());
  state.counters["call us/event"] = 1e6 * call / n;
  state.counters["publish us/event"] = 1e6 * publish / n;
  state.counters["publish/call"] = publish / call;
}

} // namespace

BENCHMARK(BM_PublishEventsVsStreamedCall)->Unit(benchmark::kMillisecond)->Iterations(1);
