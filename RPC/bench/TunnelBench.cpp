// Throughput through the tunnel on 127.0.0.1 against a raw TCP socket pair on the same loopback,
// measured in the same run: one streamed call, and 1, 4 and 16 parallel streams, each with the
// program's data packets of 320 bytes and with the largest packets the format allows. Each
// reports its bytes per second and "vs_raw_tcp", its throughput divided by the raw pair's for a
// transfer of the same size. The round trip of a call carrying 100 bytes each way reports
// "vs_raw_ping_pong", its time divided by that of a raw TCP exchange of 100 bytes each way. Each
// run is paired with a reference run right after it; the median and the lowest of the ratios are
// reported. The streamed call runs at the window the program's streamed calls use
// (rpc::client::CallRequestQStream::kReceiveWindow); the parallel streams at 64 KB windows, where
// credit returns in batches of multi_stream::Stream::kCreditBatch.
#include "MultiStream/Stream.h"
#include "MultiStream/TunnelTcpClient.h"
#include "MultiStream/tests/support/TunnelPair.h"
#include "RPC/CallRequest.h"
#include "RPC/MultiStreamEndpoint.h"
#include "RPC/StreamBufferMessage.h"
#include "RPC/tests/support/EchoServer.h"

#include <benchmark/benchmark.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace multi_stream_test;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kTotalBytes = 8u << 20;

// Seconds to move kTotalBytes from one socket to the other of a loopback pair.
double RawTcpSeconds()
{
  IoThread thread;
  boost::asio::ip::tcp::acceptor acceptor(thread.io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  boost::asio::ip::tcp::socket sender(thread.io), receiver(thread.io);
  sender.connect(acceptor.local_endpoint());
  acceptor.accept(receiver);
  std::vector<char> out(65536, 'r'), in(65536);
  const auto start = Clock::now();
  std::thread writer([&] {
    for (std::size_t sent = 0; sent < kTotalBytes; sent += out.size())
      boost::asio::write(sender, boost::asio::buffer(out));
  });
  for (std::size_t got = 0; got < kTotalBytes;)
    got += receiver.read_some(boost::asio::buffer(in));
  writer.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The middle value; the benchmarks pair each run with a reference run taken just before it, so
// that a machine busy with other work moves both alike.
double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The ratios of the pairs as counters: "vs_raw_tcp" their median, "vs_raw_tcp_min" the lowest.
void ReportRatios(benchmark::State& state, const std::vector<double>& ratios)
{
  if (ratios.empty())
    return;
  state.counters["vs_raw_tcp"] = Median(ratios);
  state.counters["vs_raw_tcp_min"] = *std::min_element(ratios.begin(), ratios.end());
}

// Seconds of one raw exchange of 100 bytes each way between two threads over loopback TCP (no
// delay on both ends), averaged over count exchanges.
double RawPingPongSeconds(int count)
{
  double seconds = 0;
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    boost::asio::ip::tcp::socket client(io), server(io);
    client.connect(acceptor.local_endpoint());
    acceptor.accept(server);
    client.set_option(boost::asio::ip::tcp::no_delay(true));
    server.set_option(boost::asio::ip::tcp::no_delay(true));
    std::thread echo([&] {
      std::array<char, 100> bytes{};
      for (int i = 0; i < count; ++i) {
        boost::asio::read(server, boost::asio::buffer(bytes));
        boost::asio::write(server, boost::asio::buffer(bytes));
      }
    });
    std::array<char, 100> bytes{};
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      boost::asio::write(client, boost::asio::buffer(bytes));
      boost::asio::read(client, boost::asio::buffer(bytes));
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count() / count;
    echo.join();
  }
  return seconds;
}

multi_stream::MultiStreamOptions WithPayload(std::uint32_t payload)
{
  multi_stream::MultiStreamOptions options;
  options.maxDataPayload = payload;
  return options;
}

// The far end writes bytes on each accepted stream; the client reads them all.
void ParallelStreams(benchmark::State& state)
{
  const int streams = static_cast<int>(state.range(0));
  const std::uint32_t window = 65536;
  const std::size_t perStream = kTotalBytes / streams;
  TunnelPair pair(WithPayload(static_cast<std::uint32_t>(state.range(1))));
  std::vector<char> payload(perStream, 'p');
  std::vector<double> ratios;
  for (auto _ : state) {
    Signal<int> done;
    std::vector<multi_stream::Ptr<multi_stream::Stream>> keep;
    std::vector<std::vector<char>> sinks(streams, std::vector<char>(perStream));
    for (int i = 0; i < streams; ++i) {
      multi_stream::Ptr<multi_stream::Stream> far(new multi_stream::Stream(pair.serverMux, window, window));
      far->Accept([far, &payload, perStream](const boost::system::error_code& e, const std::string&) {
        if (e)
          return;
        far->Response("status=200");
        far->Write(payload.data(), static_cast<std::uint32_t>(perStream), [](const boost::system::error_code&, std::size_t) {});
      });
      keep.push_back(far);
    }
    const auto start = Clock::now();
    for (int i = 0; i < streams; ++i) {
      multi_stream::Ptr<multi_stream::Stream> near(new multi_stream::Stream(pair.clientMux, window, window));
      near->Connect("proc=bench", -1, [](const boost::system::error_code&) {});
      near->WaitResponse([near, &sinks, i, perStream, &done](const boost::system::error_code& e, const std::string&) {
        if (e)
          return done.Set(-1);
        near->Read(sinks[i].data(), static_cast<std::uint32_t>(perStream),
                   [&done](const boost::system::error_code& e, std::size_t) { done.Set(e ? -1 : 1); });
      });
      keep.push_back(near);
    }
    for (int i = 0; i < streams; ++i)
      if (done.Wait(i) < 0)
        state.SkipWithError("stream failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ratios.push_back(RawTcpSeconds() / seconds);
    state.SetIterationTime(seconds);
    for (auto& s : keep)
      s->Close();
  }
  state.SetBytesProcessed(state.iterations() * perStream * streams);
  ReportRatios(state, ratios);
}

// One streamed call whose far end answers with 32 KB messages, through the caller's queue reader
// and its consumer thread as the program reads tile updates.
void StreamedCall(benchmark::State& state)
{
  TunnelPair pair(WithPayload(static_cast<std::uint32_t>(state.range(0))));
  IoThread caller;
  rpc::Ptr<rpc::Endpoint> farEnd(new rpc_multi_stream::Endpoint(pair.serverMux));
  rpc::Ptr<rpc::Endpoint> endpoint(new rpc_multi_stream::Endpoint(pair.clientMux));
  constexpr std::size_t kMessage = 32768;
  const std::size_t count = kTotalBytes / kMessage;
  // The bytes of every message, made once: the raw reference, too, writes one buffer again and
  // again, so neither side's figure includes filling its bytes.
  const std::vector<unsigned char> message(kMessage, 'm');
  std::vector<double> ratios;
  for (auto _ : state) {
    rpc::Ptr<rpc::Response> response = farEnd->CreateResponse(65536, 65536);
    response->Accept([response, count, io = &pair.serverThread.io,
                      bytes = &message](const boost::system::error_code& e, const std::string&) {
      if (e)
        return;
      response->Respond("status=200");
      auto writeNext = std::make_shared<std::function<void(std::size_t)>>();
      *writeNext = [response, count, io, bytes, writeNext](std::size_t i) {
        if (i == count) {
          response->Close();
          *writeNext = nullptr;
          return;
        }
        serial::MessageList list;
        {
          serial::StreamBufferWriteMessage<unsigned char> w(list);
          w.Write(bytes->data(), bytes->size());
        }
        rpc::Ptr<rpc::MessageSlotWrite> writer(new rpc::MessageSlotWrite(response, *io, 4096));
        writer->Write(list, [writeNext, i, writer](const boost::system::error_code& e) {
          if (!e && *writeNext)
            (*writeNext)(i + 1);
        });
      };
      (*writeNext)(0);
    });
    rpc::Ptr<rpc::client::CallRequestQStream> call(new rpc::client::CallRequestQStream(endpoint, caller.io));
    Signal<int> ended;
    std::size_t received = 0;
    serial::MessageList request;
    serial::MessageList::Create(request);
    const auto start = Clock::now();
    call->Call("proc=bench_stream", request, [&](const boost::system::error_code& e, const std::string&) {
      if (e)
        return ended.Set(-1);
      call->ReadNext([&](const boost::system::error_code& e, serial::MessageList& list) {
        if (e)
          return ended.Set(received == kTotalBytes ? 1 : -1);
        received += list.ByteCount();
      });
    });
    if (ended.Wait() < 0)
      state.SkipWithError("streamed call failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ratios.push_back(RawTcpSeconds() / seconds);
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * kTotalBytes);
  ReportRatios(state, ratios);
}

// Calls of 100 bytes each way, one after the other, each started from the completion of the last.
void CallRoundTrip(benchmark::State& state)
{
  constexpr int kCalls = 2000;
  TunnelPair pair;
  IoThread caller;
  std::make_shared<rpc_test::EchoServer>(pair.serverMux, pair.serverThread.io)->Arm();
  rpc::Ptr<rpc::Endpoint> endpoint(new rpc_multi_stream::Endpoint(pair.clientMux));
  std::vector<double> ratios;
  Signal<int> done;
  std::function<void(int)> next = [&](int i) {
    if (i == kCalls)
      return done.Set(1);
    rpc::Ptr<rpc::client::CallRequest> call(new rpc::client::CallRequest(endpoint, caller.io));
    serial::MessageList request;
    {
      serial::StreamBufferWriteMessage<unsigned char> w(request);
      const std::array<unsigned char, 100> bytes{};
      w.Write(bytes.data(), bytes.size());
    }
    call->Call("proc=bench_round_trip", request,
               [&next, &done, call, i](const boost::system::error_code& e, const std::string&,
                                       serial::MessageList& m) {
                 if (e || m.ByteCount() != 100)
                   return done.Set(-1);
                 next(i + 1);
               });
  };
  for (auto _ : state) {
    const std::size_t round = done.Count();
    const auto start = Clock::now();
    boost::asio::post(caller.io, [&] { next(0); });
    if (done.Wait(round) < 0)
      state.SkipWithError("call failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ratios.push_back(seconds / kCalls / RawPingPongSeconds(kCalls));
    state.SetIterationTime(seconds / kCalls);
  }
  state.counters["vs_raw_ping_pong"] = Median(ratios);
  pair.client->Close();
  caller.Stop();
}

} // namespace

BENCHMARK(StreamedCall)
    ->Arg(320)
    ->Arg(multi_stream::kMaxPacketData)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(ParallelStreams)
    ->ArgsProduct({{1, 4, 16}, {320, multi_stream::kMaxPacketData}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(CallRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(9);
