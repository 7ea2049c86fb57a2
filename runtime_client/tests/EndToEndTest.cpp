// The runtime client against the fake runtime over loopback, as the deployment manager drives it:
// a template deployed, the factory refreshed, output ports streamed to a UDP receiver thread that
// hands every datagram to the data stream, the stream re-established after the runtime restarted
// empty, and input packets the runtime receives and decodes.
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/DeploymentSpecification.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/UdpDataStreams.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/LoopbackUdp.h"
#include "testsupport/WaitFor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

using McLib::Record;
using rctest::FakeRuntime;

namespace {

// Bounds each wait for a datagram to be handled on another thread. Delivery is asynchronous, so a
// check cannot directly follow a send.
constexpr std::chrono::seconds kDeliveryPatience{20};

// The runtime serves this text as the layout, and PositionRecord builds its records from the same
// text, so writer and reader agree on the field offsets.
const char* const kPosition =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "quality", "type": "uint8"}, {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"},
  {"name": "z", "type": "float64"}])";
// The array has a fixed size of eight; length tells how many of its bytes are in use, three in the
// test below.
const char* const kCorrections =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "length", "type": "uint16"}, {"name": "bytes", "type": "array", "array_size": 8, "data_type": "uint8"}])";

// This program's UDP receive port on 127.0.0.1: a thread hands every datagram to the stream.
class StreamReceiver {
public:
  // The socket and the wake pipe must exist before the thread starts, as Run polls both from its
  // first pass. If either cannot be opened, no thread is started.
  explicit StreamReceiver(McLib::UdpDataStreams& streams) : m_streams(streams)
  {
    m_socket = rctest::OpenLoopbackUdp(m_port);
    if (m_socket < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
      return;
    m_thread = std::thread([this] { Run(); });
  }
  // Run waits without a time-out, so a byte in the pipe wakes it. The join comes before the
  // closes, so that the thread cannot poll a closed descriptor. The thread is not joinable if the
  // constructor returned early, and then there is nothing to wake.
  ~StreamReceiver()
  {
    if (m_thread.joinable()) {
      (void)!::write(m_wake[1], "x", 1);
      m_thread.join();
      ::close(m_wake[0]);
      ::close(m_wake[1]);
    }
    ::close(m_socket);
  }
  int Port() const { return m_port; }

private:
  void Run()
  {
    // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut short.
    std::uint8_t datagram[65536];
    for (;;) {
      // A negative poll result, such as an interrupted call, starts the wait again. The pipe is
      // looked at before the socket, so a stop request wins over datagrams still queued.
      pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0)
        continue;
      if (fds[1].revents & POLLIN)
        return;
      const ssize_t n = ::recv(m_socket, datagram, sizeof datagram, 0);
      // The stream gets a pointer into a buffer that the next recv overwrites, and it is called on
      // this thread, not on the test's.
      if (n > 0)
        m_streams.HandleDatagram(datagram, static_cast<std::size_t>(n));
    }
  }

  McLib::UdpDataStreams& m_streams;
  int m_socket = -1;
  int m_wake[2] = {-1, -1};
  int m_port = 0;
  std::thread m_thread;
};

void SendTo(int port, const Record& packet)
{
  // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, so the
  // calling test carries on.
  ASSERT_TRUE(rctest::SendLoopbackUdp(port, packet.data(), packet.size()));
}

// A Position record as the runtime would fill it.
Record PositionRecord(double x, double y, double z)
{
  McLib::DataTypeSpec spec;
  spec.Load(kPosition);
  // The record starts as zeros, and timestamp and data_id stay zero here. The loader's template
  // argument is the caller's value type, not the stored one: quality is set as an int but held as
  // a uint8.
  Record record(static_cast<std::size_t>(spec.RecordSize()), 0);
  McLib::CreateDataFieldLoader<double>(spec, "x", 0)->Set(record, x, 0);
  McLib::CreateDataFieldLoader<double>(spec, "y", 0)->Set(record, y, 0);
  McLib::CreateDataFieldLoader<double>(spec, "z", 0)->Set(record, z, 0);
  McLib::CreateDataFieldLoader<int>(spec, "quality", 0)->Set(record, 4, 0);
  return record;
}

// Gives each test a runtime that already holds the wheel loader deployment and a factory refreshed
// from it. The members depend on their order: the client needs the runtime's port, and the factory
// and the loader take the client's address.
class EndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Ports are declared for a component type, with true marking an input, and before the upload
    // that brings in the components.
    runtime.DeclarePorts("halvex_gps", {{"localPositionOutput", {"Position", false}},
                                        {"gpsCorrectionDataInputPort", {"Corrections", true}}});
    runtime.SetDataSpec("Position", kPosition);
    runtime.SetDataSpec("Corrections", kCorrections);
    ASSERT_TRUE(wheelLoader.LoadFromResource(10002));
    ASSERT_TRUE(factory.UploadDeployment(wheelLoader.Spec()));
    ASSERT_TRUE(factory.Refresh());
  }

  FakeRuntime runtime;
  rest::Client client{"127.0.0.1", runtime.HttpPort()};
  McLib::ComponentFactory factory{&client};
  McLib::DataTypeSpecLoader loader{&client};
  mc::DeploymentSpecification wheelLoader;
};

} // namespace

TEST_F(EndToEnd, OutputRecordsReachTheirListenersAcrossARuntimeRestart)
{
  McLib::UdpDataStreams streams("orvan", &client, &loader, &factory);
  // Declared after streams, so it is destroyed first and its thread has ended before the streams
  // object goes away.
  StreamReceiver receiver(streams);
  McLib::OutputPort* position = factory.GetComponent("mainGps")->OutputPort("localPositionOutput");
  std::mutex seenLock;
  std::vector<double> seen;
  // Runs on the receiver's thread, hence the lock around seen. Adding quality to x lets one number
  // show that both fields were read.
  auto listener = position->ConnectUpdated([&] {
    const double x = position->GetField<double>("x");
    const int quality = position->GetField<int>("quality");
    std::lock_guard<std::mutex> hold(seenLock);
    seen.push_back(x + quality);
  });
  const auto seenCount = [&] {
    std::lock_guard<std::mutex> hold(seenLock);
    return seen.size();
  };

  ASSERT_TRUE(streams.SetDestination(receiver.Port()));
  ASSERT_TRUE(streams.AddPort("mainGps.localPositionOutput", 5));
  EXPECT_EQ(runtime.RequestsOf("POST").back().body, "{\"downsampled_by\": 5}");
  EXPECT_EQ(runtime.StreamPorts("orvan").at("mainGps.localPositionOutput")["downsampled_by"], 5);
  ASSERT_TRUE(runtime.SendRecord("orvan", "mainGps.localPositionOutput", PositionRecord(1.25, 2.5, 3.75)));
  ASSERT_TRUE(testsupport::WaitFor([&] { return seenCount() == 1; }, kDeliveryPatience));
  EXPECT_EQ(position->GetField<double>("z"), 3.75);
  // PositionRecord left this field at zero, so the 1 was filled in on the sending side.
  EXPECT_EQ(position->GetField<int>("data_id"), 1);

  // The runtime restarts empty; the deployment is applied again and the stream re-established.
  runtime.Restart();
  ASSERT_TRUE(factory.UploadDeployment(wheelLoader.Spec()));
  runtime.ClearRequests();
  // Reconnect has to repeat from memory what was set up before: the destination first, then the
  // port with its factor of 5. Clearing the requests after the upload leaves only its own posts to
  // count.
  ASSERT_TRUE(streams.Reconnect());
  const auto posts = runtime.RequestsOf("POST");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].target, "udp_data/orvan/destination");
  EXPECT_EQ(posts[1].target, "udp_data/orvan/ports/mainGps.localPositionOutput");
  EXPECT_EQ(posts[1].body, "{\"downsampled_by\": 5}");
  ASSERT_TRUE(runtime.SendRecord("orvan", "mainGps.localPositionOutput", PositionRecord(-8.0, 0, 0)));
  ASSERT_TRUE(testsupport::WaitFor([&] { return seenCount() == 2; }, kDeliveryPatience));
  std::lock_guard<std::mutex> hold(seenLock);
  // 1.25 + 4 is 5.25 and -8.0 + 4 is -4.0, so each record arrived once and the listener stayed
  // connected across the restart.
  EXPECT_EQ(seen, (std::vector<double>{5.25, -4.0}));
}

TEST_F(EndToEnd, InputPacketsAreFramedSoTheRuntimeDecodesThem)
{
  McLib::UdpInputStreams inputs("orvan", &client, &loader, &factory);
  inputs.SetUdpPort(runtime.UdpPort());
  inputs.SetPort("auxGps.gpsCorrectionDataInputPort", 7);
  // Apply announces the port under id 7 and also gives the port its data type, which the SetField
  // calls below rely on.
  ASSERT_TRUE(inputs.Apply(false));
  McLib::InputPort* port = factory.GetComponent("auxGps")->InputPort("gpsCorrectionDataInputPort");
  ASSERT_TRUE(port->HasDataType());
  // The packet is reset, filled and then finished. A single changed byte makes the runtime reject
  // it, so fields must not be changed after FinishPacket.
  port->ResetPacket();
  port->SetField<unsigned long long>("timestamp", 123456789ull);
  port->SetField<int>("length", 3);
  for (int i = 0; i < 3; ++i)
    port->SetField<int>("bytes", 0xD0 + i, i);
  port->FinishPacket();
  SendTo(runtime.UdpPort(), port->Packet());
  Record corrupted = port->Packet();
  corrupted[10] ^= 1;
  SendTo(runtime.UdpPort(), corrupted);
  // UDP gives the sender no answer, so the wait counts good and bad packets together until both
  // have arrived.
  ASSERT_TRUE(testsupport::WaitFor([&] { return runtime.ReceivedPackets() + runtime.BadPackets() == 2; },
                                   kDeliveryPatience));
  EXPECT_EQ(runtime.BadPackets(), 1);

  const auto received = runtime.ReceivedRecords();
  ASSERT_EQ(received.count(7), 1u);
  const Record& record = received.at(7).at(0);
  McLib::DataTypeSpec spec;
  ASSERT_TRUE(spec.Load(kCorrections));
  EXPECT_EQ(McLib::CreateDataFieldLoader<long long>(spec, "timestamp", 0)->Get(record, 0), 123456789);
  EXPECT_EQ(McLib::CreateDataFieldLoader<int>(spec, "length", 0)->Get(record, 0), 3);
  // Element 2 was set to 0xD0 + 2. Read as an int, a byte above 127 must not come out negative.
  EXPECT_EQ(McLib::CreateDataFieldLoader<int>(spec, "bytes", 0)->Get(record, 2), 0xD2);
}
