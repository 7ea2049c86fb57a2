/*
 * Tests the streams that carry port records over UDP, with a fake runtime answering the HTTP
 * requests that set them up. For output, SetDestination or AddPort talks to the runtime, the
 * listing supplies data ids and type names, and datagrams are then routed by id to the port's
 * listeners. For input, ports are collected locally and Apply sends them when something has
 * changed. A small port table stands in for the component factory except where the factory itself
 * matters, and datagrams are handed over directly without a socket.
 */
#include "runtime_client/UdpDataStreams.h"
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

using McLib::OutputPort;
using McLib::Record;
using McLib::UdpDataStreams;
using McLib::UdpInputStreams;
using rctest::FakeRuntime;
using rctest::HttpReply;

namespace {

// Output ports by name, for streams tested without a factory.
class PortTable : public McLib::IOutputPortResolver {
public:
  // Makes the port on first use and returns the same pointer from then on. The table owns the
  // ports through unique_ptr, so adding more does not move them.
  OutputPort* Resolve(const std::string& name) override
  {
    auto& port = ports[name];
    if (!port)
      port = std::make_unique<OutputPort>(name);
    return port.get();
  }
  std::map<std::string, std::unique_ptr<OutputPort>> ports;
};

// The order of the members matters: the client needs the runtime's port, and the streams take the
// addresses of client, loader and table, so they come last and are destroyed first.
class StreamsFixture : public ::testing::Test {
protected:
  FakeRuntime runtime;
  rest::Client client{"127.0.0.1", runtime.HttpPort()};
  McLib::DataTypeSpecLoader loader{&client};
  PortTable table;
  UdpDataStreams streams{"orvan", &client, &loader, &table};
};

// Two sync bytes 0xA5 come first and the id sits at index 14. The record begins at index 6, so
// within it the id is byte 8, behind an eight-byte timestamp.
Record Datagram(std::uint8_t dataId)
{
  Record d(20, 0x11);
  d[0] = d[1] = 0xA5;
  d[14] = dataId;
  return d;
}

} // namespace

TEST_F(StreamsFixture, DatagramsAreRoutedByTheirDataIdWhileActive)
{
  // This is the listing that SetDestination fetches. The second port has no type and an id that
  // does not fit into a byte.
  runtime.Script("GET", "udp_data/orvan/ports", HttpReply{200, R"({"imu.gyroOutput": {"type": "AngularSpeed",
    "data_id": 3}, "imu.other": {"data_id": 300}})"});
  int calls = 0;
  table.Resolve("imu.gyroOutput")->ConnectUpdated([&] { ++calls; });
  const Record datagram = Datagram(3);
  testsupport::LeaveFuzzSeed("datagram_fuzz", "routed", "\3" + std::string(datagram.begin(), datagram.end()));

  // The result tells whether the datagram is well formed, not whether a listener ran; the unrouted
  // id 4 below gives true as well.
  EXPECT_TRUE(streams.HandleDatagram(datagram.data(), datagram.size()));
  EXPECT_EQ(calls, 0); // not active yet
  ASSERT_TRUE(streams.SetDestination(7001));
  EXPECT_TRUE(streams.IsActive());
  EXPECT_EQ(runtime.RequestsOf("POST")[0].body, "{\"port\": 7001}");
  EXPECT_TRUE(streams.HandleDatagram(datagram.data(), datagram.size()));
  EXPECT_EQ(calls, 1);
  // The port keeps the datagram without its first six bytes, here 14 of the 20.
  EXPECT_EQ(table.ports["imu.gyroOutput"]->Data(), Record(datagram.begin() + 6, datagram.end()));
  EXPECT_EQ(table.ports["imu.gyroOutput"]->TypeName(), "AngularSpeed");
  EXPECT_EQ(table.ports["imu.other"]->TypeName(), "Unknown");
  EXPECT_TRUE(streams.IsConfigured("imu.other"));

  const Record unrouted = Datagram(4);
  EXPECT_TRUE(streams.HandleDatagram(unrouted.data(), unrouted.size()));
  // Fourteen bytes end just before the id at index 14.
  EXPECT_FALSE(streams.HandleDatagram(datagram.data(), 14));
  Record unsynced = datagram;
  unsynced[1] = 0x5A;
  EXPECT_FALSE(streams.HandleDatagram(unsynced.data(), unsynced.size()));
  EXPECT_EQ(calls, 1);

  // A failed listing leaves the stream inactive.
  runtime.Script("GET", "udp_data/orvan/ports", HttpReply{500, "down"});
  // Without the listing the ids are not known. The earlier routes must not stay in use either, so
  // a direct Dispatch of id 3 reaches no listener.
  EXPECT_FALSE(streams.SetDestination(7001));
  EXPECT_FALSE(streams.IsActive());
  streams.Dispatch(3, datagram);
  EXPECT_EQ(calls, 1);
}

TEST_F(StreamsFixture, PortsAreAddedWithTheirDownSamplingAndTypes)
{
  runtime.AddComponent("imu", "epson550", "canopen", {{"gyroOutput", {"AngularSpeed", false}}});
  runtime.SetDataSpec("AngularSpeed",
                      R"([{"name": "t", "type": "uint64"}, {"name": "data_id", "type": "uint8"}])");
  // Below 2 a port is not down-sampled; from 2 on the runtime is told the factor.
  const struct {
    int downSampling;
    const char* body;
  } cases[] = {{0, "{}"}, {1, "{}"}, {2, "{\"downsampled_by\": 2}"}, {5, "{\"downsampled_by\": 5}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.downSampling);
    ASSERT_TRUE(streams.AddPort("imu.gyroOutput", c.downSampling));
    const auto posts = runtime.RequestsOf("POST");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back().target, "udp_data/orvan/ports/imu.gyroOutput");
    EXPECT_EQ(posts.back().body, c.body);
    // The factor is remembered as it was given, even for 0 and 1, where the request does not
    // mention it.
    EXPECT_EQ(streams.DownSampling("imu.gyroOutput"), c.downSampling);
  }
  // Adding a port again posts again, one request for each case.
  EXPECT_EQ(runtime.RequestsOf("POST").size(), std::size(cases));
  // A port that was never added reports 1, which means no down-sampling.
  EXPECT_EQ(streams.DownSampling("imu.none"), 1);
  EXPECT_TRUE(table.ports["imu.gyroOutput"]->HasDataType());
  EXPECT_EQ(runtime.RequestsOf("GET").size(), 1u); // the type is fetched once

  // The runtime has no such port, so the call fails, yet the requested factor is kept.
  EXPECT_FALSE(streams.AddPort("imu.missing", 2));
  EXPECT_EQ(streams.DownSampling("imu.missing"), 2);
  ASSERT_TRUE(streams.RemovePort("imu.gyroOutput"));
  EXPECT_FALSE(streams.IsConfigured("imu.gyroOutput"));
  streams.RemoveAllPorts();
  EXPECT_EQ(runtime.RequestsOf("DELETE").back().target, "udp_data/orvan/ports");
}

TEST_F(StreamsFixture, ARemovedPortGetsNoMoreRecordsOfItsDataId)
{
  // Ids below 256 route through the datagram's byte, larger ones through the id map.
  runtime.Script("GET", "udp_data/orvan/ports", HttpReply{200, R"({"imu.gyroOutput": {"data_id": 3},
    "imu.accelOutput": {"data_id": 4}, "imu.other": {"data_id": 300}})"});
  const std::map<std::string, int> ids = {{"imu.gyroOutput", 3}, {"imu.accelOutput", 4}, {"imu.other", 300}};
  std::map<std::string, int> received;
  for (const auto& [name, id] : ids) {
    // RemovePort has to succeed below, so each port gets a scripted answer to its DELETE.
    runtime.Script("DELETE", "udp_data/orvan/ports/" + name, HttpReply{200, "{}"});
    // C++17 does not allow a structured binding to be captured directly, hence name = name, which
    // also gives the listener its own copy.
    table.Resolve(name)->ConnectUpdated([&received, name = name] { ++received[name]; });
  }
  const struct {
    const char* removed; // nullptr: every port
  } cases[] = {{"imu.gyroOutput"}, {"imu.other"}, {nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.removed ? c.removed : "all");
    // Fetches the listing again for each case, which restores the routes that the case before
    // removed.
    ASSERT_TRUE(streams.SetDestination(7001));
    if (c.removed)
      ASSERT_TRUE(streams.RemovePort(c.removed));
    else
      streams.RemoveAllPorts();
    received.clear();
    for (const auto& [name, id] : ids) {
      // For 300 the cast leaves 44, which does not matter, as Dispatch is given the full id.
      const Record datagram = Datagram(static_cast<std::uint8_t>(id));
      if (id < 256)
        EXPECT_TRUE(streams.HandleDatagram(datagram.data(), datagram.size()));
      else
        streams.Dispatch(id, datagram);
    }
    // The ports that were not removed must still get their record exactly once.
    for (const auto& [name, id] : ids) {
      const bool removed = !c.removed || name == c.removed;
      EXPECT_EQ(received[name], removed ? 0 : 1) << name;
    }
  }
}

TEST_F(StreamsFixture, APortListedWithoutTypeStaysWithoutDataType)
{
  runtime.Script("GET", "udp_data/orvan/ports", HttpReply{200, R"({"a.p": {"data_id": 2}})"});
  ASSERT_TRUE(streams.SetDestination(7001));
  EXPECT_EQ(table.ports["a.p"]->TypeName(), "Unknown");
  EXPECT_FALSE(table.ports["a.p"]->HasDataType());
  // The fallback name is requested like any other type, and without a layout for it the port stays
  // untyped.
  EXPECT_EQ(runtime.RequestsOf("GET").back().target, "data_spec/Unknown");
}

TEST_F(StreamsFixture, InputStreamsPostOnlyWhatChanged)
{
  runtime.AddComponent("mainGps", "halvex_gps", "serial",
                       {{"gpsCorrectionDataInputPort", {"Corrections", true}}});
  McLib::ComponentFactory factory(&client);
  UdpInputStreams inputs("orvan", &client, &loader, &factory);
  // With nothing set, Apply succeeds without sending a request.
  EXPECT_TRUE(inputs.Apply(false));
  EXPECT_TRUE(runtime.Requests().empty());

  inputs.SetUdpPort(7000);
  inputs.SetPort("mainGps.gpsCorrectionDataInputPort", 7);
  // The final 1 limits this answer to a single use. The first Apply fails and must leave the
  // change pending, so that the second sends it.
  runtime.Script("POST", "udp_client/orvan", HttpReply{503, "busy"}, 1);
  EXPECT_FALSE(inputs.Apply(false));
  ASSERT_TRUE(inputs.Apply(false));
  const auto posts = runtime.RequestsOf("POST");
  ASSERT_EQ(posts.size(), 2u);
  // Compared as parsed JSON, so spacing and the order of members do not matter.
  EXPECT_EQ(rctest::JsonOf(posts[1].body),
            rctest::JsonOf(
                R"({"udp_port": 7000, "ports": {"mainGps.gpsCorrectionDataInputPort": {"data_id": 7}}})"));
  McLib::InputPort* port = factory.GetComponent("mainGps")->InputPort("gpsCorrectionDataInputPort");
  EXPECT_EQ(port->TypeName(), "Corrections");
  EXPECT_EQ(port->DataId(), 7);
  // Nothing has changed since the successful post, so the count stays at two.
  EXPECT_TRUE(inputs.Apply(false));
  EXPECT_EQ(runtime.RequestsOf("POST").size(), 2u);

  inputs.RemoveAllPorts();
  // With no ports left, the entry is deleted at the runtime.
  ASSERT_TRUE(inputs.Apply(false));
  EXPECT_EQ(runtime.RequestsOf("DELETE").back().target, "udp_client/orvan");
}

TEST_F(StreamsFixture, FactoryResolversMakeProxiesAndPortsOnce)
{
  McLib::ComponentFactory factory(&client);
  McLib::ComponentFactoryPortResolver<OutputPort> outputs(&factory);
  McLib::ComponentFactoryPortResolver<McLib::InputPort> inputs(&factory);
  // The name is split at the dot into component and port, and resolving it again must give the
  // same object that the factory hands out.
  OutputPort* p = outputs.Resolve("odometerEKF.speedOutput");
  EXPECT_EQ(outputs.Resolve("odometerEKF.speedOutput"), p);
  EXPECT_EQ(factory.GetComponent("odometerEKF")->OutputPort("speedOutput"), p);
  EXPECT_EQ(inputs.Resolve("odometerEKF.gpsSpeedInput"),
            factory.GetComponent("odometerEKF")->InputPort("gpsSpeedInput"));
  // Without a dot the whole name serves as both component and port.
  EXPECT_EQ(outputs.Resolve("plain"), factory.GetComponent("plain")->OutputPort("plain"));
}
