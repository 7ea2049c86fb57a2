// Benchmark of reliable delivery through the protocol engine and the UDP transport on 127.0.0.1:
// one reliable item queued, carried, acknowledged by a peer socket and reported delivered, against
// a plain UDP round trip between two sockets measured in the same run ("engine/udp"). The engine
// wakes when an item is queued or a datagram arrives, so the ratio stays small; a lost wake-up
// would show as the 50 ms wait.
#include "vesk/protocol/Behavior.h"
#include "vesk/protocol/ProtoWorkItem.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/UdpIpv4.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

double EngineRoundTrips()
{
  LoopbackSocket server;
  UdpTransportSettings settings;
  settings.basePort = static_cast<std::uint16_t>(server.port + 1);
  CUdpIpv4 transport(settings);
  CountingBehavior behavior;
  CProtocolEngine engine(&transport, &behavior);
  engine.Start();
  transport.Open({{"127.0.0.1", server.port, 0}});
  {
    std::unique_lock<std::mutex> guard(behavior.lock);
    behavior.changed.wait_for(guard, std::chrono::seconds(5), [&] { return transport.IsOpen(); });
  }
  // The peer record of the server comes from a connect request, acknowledged like the rest.
  struct ConnectItem : Item {
    std::uint16_t GetType() const override { return 107; }
  };
  engine.QueueWorkItem(new ConnectItem());
  std::uint8_t bytes[2048];
  std::uint16_t client = 0;
  server.Receive(bytes, sizeof(bytes), client);
  std::uint8_t ack[12] = {0, 0, bytes[1]};
  server.SendTo(client, ack, sizeof(ack));
  behavior.WaitDelivered(1);

  const auto start = Clock::now();
  for (int i = 0; i < kRoundTrips; ++i) {
    engine.QueueWorkItem(new Item());
    server.Receive(bytes, sizeof(bytes), client);
    ack[2] = bytes[1];
    server.SendTo(client, ack, sizeof(ack));
    behavior.WaitDelivered(i + 2);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  engine.Stop();
  transport.Close();
  return seconds;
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
