// Benchmarks of the protocol engine and the UDP transport on 127.0.0.1, each against plain UDP
// sockets measured in the same run. Reliable delivery:
// one reliable item queued, carried, acknowledged by a peer socket and reported delivered, against
// a plain UDP round trip between two sockets measured in the same run ("engine/udp"). The engine
// wakes when an item is queued or a datagram arrives, so the ratio stays small; a lost wake-up
// would show as the 50 ms wait.
#include "vesk/protocol/Behavior.h"
#include "vesk/protocol/ProtoWorkItem.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/UdpIpv4.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace qelv_vesk;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRoundTrips = 2000;

struct LoopbackSocket {
  int fd = -1;
  std::uint16_t port = 0;
  LoopbackSocket()
  {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t length = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
  }
  ~LoopbackSocket() { ::close(fd); }
  // A backlog arrives faster than it is read: a receive buffer with room for all of it.
  void MakeRoomForBacklog() const
  {
    const int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
  }
  void SendTo(std::uint16_t to, const std::uint8_t* bytes, std::size_t size) const
  {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(to);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd, bytes, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  }
  // Bytes received and the sender's port; -1 after 5 s.
  int Receive(std::uint8_t* bytes, std::size_t size, std::uint16_t& from) const
  {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0)
      return -1;
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    const ssize_t n = ::recvfrom(fd, bytes, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    from = ntohs(a.sin_port);
    return static_cast<int>(n);
  }
};

class Item : public CProtoWorkItem {
public:
  Item() : CProtoWorkItem(m_bytes, sizeof(m_bytes))
  {
    SetDestination(-2);
    SetReliable(1);
  }
  std::uint16_t GetType() const override { return 200; }
  std::uint16_t GetLength() const override { return sizeof(m_bytes); }

private:
  std::uint8_t m_bytes[16];
};

class CountingBehavior : public IBehavior {
public:
  std::mutex lock;
  std::condition_variable changed;
  int delivered = 0;
  void SetEngine(CProtocolEngine*) override {}
  void OnWorkItemReport(CProtoWorkItem* item) override
  {
    delete item;
    std::lock_guard<std::mutex> guard(lock);
    ++delivered;
    changed.notify_all();
  }
  void OnTransportState(CProtoWorkItem*, int) override
  {
    std::lock_guard<std::mutex> guard(lock);
    changed.notify_all();
  }
  void OnWorkItem(std::uint16_t, std::uint16_t, const std::uint8_t*, CPacket*) override {}
  void OnTick() override {}
  void OnPacketReceived(std::int32_t, std::uint32_t) override {}
  void OnPacketSent(std::int32_t, std::uint32_t) override {}
  bool WaitDelivered(int n)
  {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(5), [&] { return delivered >= n; });
  }
};

double PlainRoundTrips()
{
  LoopbackSocket a, b;
  std::uint8_t bytes[64] = {};
  std::uint16_t from = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    a.SendTo(b.port, bytes, 16);
    b.Receive(bytes, sizeof(bytes), from);
    b.SendTo(a.port, bytes, 12);
    a.Receive(bytes, sizeof(bytes), from);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// An engine on its own UDP transport whose server peer is a plain socket, connected: the
// server's connect request answered, so the record of -2 exists.
struct ConnectedEngine {
  LoopbackSocket server;
  UdpTransportSettings settings;
  std::unique_ptr<CUdpIpv4> transport;
  CountingBehavior behavior;
  std::unique_ptr<CProtocolEngine> engine;
  std::uint16_t client = 0;

  ConnectedEngine()
  {
    settings.basePort = static_cast<std::uint16_t>(server.port + 1);
    transport = std::make_unique<CUdpIpv4>(settings);
    engine = std::make_unique<CProtocolEngine>(transport.get(), &behavior);
    engine->Start();
    transport->Open({{"127.0.0.1", server.port, 0}});
    {
      std::unique_lock<std::mutex> guard(behavior.lock);
      behavior.changed.wait_for(guard, std::chrono::seconds(5), [&] { return transport->IsOpen(); });
    }
    // The peer record of the server comes from a connect request, acknowledged like the rest.
    struct ConnectItem : Item {
      std::uint16_t GetType() const override { return 107; }
    };
    engine->QueueWorkItem(new ConnectItem());
    std::uint8_t bytes[2048];
    server.Receive(bytes, sizeof(bytes), client);
    std::uint8_t ack[12] = {0, 0, bytes[1]};
    server.SendTo(client, ack, sizeof(ack));
    behavior.WaitDelivered(1);
  }
  ~ConnectedEngine()
  {
    engine->Stop();
    transport->Close();
  }
};

double EngineRoundTrips()
{
  ConnectedEngine c;
  std::uint8_t bytes[2048];
  std::uint8_t ack[12] = {};
  const auto start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    c.engine->QueueWorkItem(new Item());
    c.server.Receive(bytes, sizeof(bytes), c.client);
    ack[2] = bytes[1];
    c.server.SendTo(c.client, ack, sizeof(ack));
    c.behavior.WaitDelivered(i + 2);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ReliableRoundTripVsPlainUdp(benchmark::State& state)
{
  double engine = 0, plain = 0;
  for (auto _ : state) {
    plain += PlainRoundTrips();
    engine += EngineRoundTrips();
  }
  const double n = double(kRoundTrips) * double(state.iterations());
  state.counters["udp us/trip"] = 1e6 * plain / n;
  state.counters["engine us/trip"] = 1e6 * engine / n;
  state.counters["engine/udp"] = engine / plain;
}
BENCHMARK(BM_ReliableRoundTripVsPlainUdp)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// A backlog of unreliable items queued at once ("backlog/udp"): 5,000 items of 16 bytes queued
// one after the other and carried to a plain socket, timed from the first queueing to the last
// item's arrival, against the same datagrams sent from one plain socket to the other and
// received, in the same run. A backlog left to one datagram per wake would take 80 wakes of
// 50 ms; the engine must deliver it within 0.2 s.
namespace {

constexpr int kBacklogItems = 5000;

class UnreliableItem : public Item {
public:
  UnreliableItem() { SetReliable(0); }
};

// Type 200 items in one datagram (3 header bytes, then type word, length and payload each).
int CountItems(const std::uint8_t* bytes, int size)
{
  int n = 0;
  for (int offset = 3; offset + 4 <= size;) {
    const int type = ((bytes[offset] << 8) | bytes[offset + 1]) & 0x7FFF;
    const int length = (bytes[offset + 2] << 8) | bytes[offset + 3];
    offset += 4 + length;
    n += type == 200 && offset <= size;
  }
  return n;
}

struct BacklogRun {
  double seconds = 0;
  int items = 0;
  std::vector<std::vector<std::uint8_t>> datagrams; // as the server received them
};

BacklogRun EngineBacklog(ConnectedEngine& c)
{
  BacklogRun run;
  std::uint8_t bytes[2048];
  std::uint16_t from = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kBacklogItems; ++i)
    c.engine->QueueWorkItem(new UnreliableItem());
  while (run.items < kBacklogItems) {
    const int n = c.server.Receive(bytes, sizeof(bytes), from);
    if (n < 0)
      break;
    run.items += CountItems(bytes, n);
    run.datagrams.emplace_back(bytes, bytes + n);
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

double PlainBacklog(const std::vector<std::vector<std::uint8_t>>& datagrams)
{
  LoopbackSocket a, b;
  b.MakeRoomForBacklog();
  std::uint8_t bytes[2048];
  std::uint16_t from = 0;
  const auto start = Clock::now();
  for (const auto& d : datagrams)
    a.SendTo(b.port, d.data(), d.size());
  for (std::size_t i = 0; i < datagrams.size(); ++i)
    if (b.Receive(bytes, sizeof(bytes), from) < 0)
      break;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_UnreliableBacklogVsPlainUdp(benchmark::State& state)
{
  ConnectedEngine c;
  c.server.MakeRoomForBacklog();
  std::vector<double> ratios, engineMs;
  std::size_t datagrams = 0;
  for (auto _ : state) {
    const BacklogRun run = EngineBacklog(c);
    if (run.items != kBacklogItems) {
      state.SkipWithError("items lost");
      return;
    }
    const double plain = PlainBacklog(run.datagrams);
    ratios.push_back(run.seconds / plain);
    engineMs.push_back(1e3 * run.seconds);
    datagrams = run.datagrams.size();
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(engineMs.begin(), engineMs.end());
  state.counters["datagrams"] = static_cast<double>(datagrams);
  state.counters["engine ms (max)"] = engineMs.back();
  state.counters["engine ms (median)"] = engineMs[engineMs.size() / 2];
  state.counters["backlog/udp (min)"] = ratios.front();
  state.counters["backlog/udp (median)"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_UnreliableBacklogVsPlainUdp)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
