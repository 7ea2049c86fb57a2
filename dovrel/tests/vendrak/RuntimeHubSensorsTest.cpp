// The hub interfaces fed by components of the control box's runtime (the compaction sensor and
// the laser receiver), against the runtime client's fake runtime over loopback HTTP and UDP.
#include "dovrel/mc/CompactionSensor.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/Hobrisk.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "runtime_client/DataTypeSpec.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace runtimehubtest {

using testsupport::WaitFor;

constexpr std::chrono::seconds kRuntimePatience{20};

const char* const kAsphaltSpec =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "valid", "type": "int32"}, {"name": "supported", "type": "int32"},
  {"name": "temperature", "type": "float32"}, {"name": "compaction", "type": "float32"},
  {"name": "frequency", "type": "float32"}, {"name": "amplitude", "type": "float32"},
  {"name": "speed", "type": "float32"}, {"name": "rear_temperature", "type": "float32"},
  {"name": "direction", "type": "int32"}])"; // no "jump": such a field reads 0
const char* const kLaserSpec =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "height", "type": "int32"}, {"name": "device_status", "type": "int32"}])";

// One record of a data type, zero but for the fields set.
class PortRecord {
public:
  // The spec is loaded first because it gives the record size. The buffer then starts at that size
  // with zero bytes, so a field no With call sets reads 0.
  explicit PortRecord(const char* spec)
  {
    m_spec.Load(spec);
    m_bytes.assign(static_cast<std::size_t>(m_spec.RecordSize()), 0);
  }
  // Looks the field up by name in the spec and writes the value into the buffer, so the caller
  // needs no offsets. T has to fit the type the spec declares: int for int32, float for float32,
  // unsigned long long for uint64. It returns the record itself so that calls can be chained.
  template <class T> PortRecord& With(const char* field, T value)
  {
    McLib::CreateDataFieldLoader<T>(m_spec, field, 0)->Set(m_bytes, value, 0);
    return *this;
  }
  // This is a reference into the record. A test that builds the PortRecord as a temporary must
  // copy the bytes before the statement ends, which "const auto record = ..." does because auto
  // drops the reference.
  const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
  McLib::DataTypeSpec m_spec;
  std::vector<unsigned char> m_bytes;
};

// Handlers add to these on the manager's threads while the test thread polls them, hence the
// atomics.
struct Counts {
  std::atomic<int> data{0};
  std::atomic<int> online{0};
  std::atomic<bool> lastOnline{false};
  void OnData(int&) { ++data; }
  void OnOnline(bool& state)
  {
    ++online;
    lastOnline = state;
  }
};

class RuntimeHubSensorsTest : public testing::Test {
protected:
  // The components, their ports and the data specs are in the fake runtime before the manager is
  // made, so its first connection already finds them. The roller is added as "Stopped", which
  // gives the run state test a change to observe. If the manager does not connect in time, the
  // fatal assertion keeps the test body from running.
  void SetUp() override
  {
    runtime.AddComponent("roller", "asphalt_compaction", "can",
                         {{"asphaltCompactionDataOutput", {"Asphalt", false}}}, "Stopped");
    runtime.AddComponent("laser", "laser_receiver", "can", {{"output", {"Laser", false}}});
    runtime.SetDataSpec("Asphalt", kAsphaltSpec);
    runtime.SetDataSpec("Laser", kLaserSpec);
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.passMs = 5;
    settings.retryMs = 20;
    settings.selectMs = 5;
    manager =
        std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return manager->GetState() == mc::DeploymentManager::Connected; }, kRuntimePatience));
  }

  // Sends a record until `delivered` holds: a datagram that comes before the stream is set up
  // is dropped, as the box streams its ports again and again.
  template <class Delivered>
  bool Stream(const std::string& port, const std::vector<unsigned char>& record, Delivered delivered)
  {
    // The seed is a zero byte, the port's JSON spec, another zero byte and the record. The spec is
    // chosen by the port's name: a name that starts with "roller" gets the asphalt spec and any
    // other the laser spec, so a third kind of port needs its own branch here.
    testsupport::LeaveFuzzSeed("runtime-sensor", port + std::to_string(record.size()),
                               std::string(1, '\0') +
                                   (port.rfind("roller", 0) == 0 ? kAsphaltSpec : kLaserSpec) + '\0' +
                                   std::string(record.begin(), record.end()));
    return testsupport::RepeatUntil([&] { runtime.SendRecord("orvan", port, record); }, delivered,
                                    kRuntimePatience);
  }

  // Declared before the manager, so it is destroyed after it: the manager shuts down while the
  // runtime it talks to still exists.
  rctest::FakeRuntime runtime;
  std::unique_ptr<mc::DeploymentManager> manager;
};

} // namespace runtimehubtest

using namespace runtimehubtest;

// Bit 0 of both masks stands for compaction and bit 1 for temperature. A getter's value depends on
// the valid mask alone; the supported mask is only reported beside it.
TEST_F(RuntimeHubSensorsTest, CompactionMasksTakeTheValidBitAlone)
{
  mc::CompactionSensor sensor("roller", manager.get());
  EXPECT_EQ(sensor.GetSensorID(), 200);
  EXPECT_EQ(sensor.GetCaps(), 0u);
  EXPECT_EQ(sensor.GetName(), "");
  EXPECT_FALSE(sensor.IsOnline()) << "the component is not running";
  Counts counts;
  sensor.DataEvent().Attach(Observer1<Counts, int>(&counts, &Counts::OnData));

  struct Case {
    int supported;
    int valid;
    bool compactionSupported, compactionValid, temperatureSupported, temperatureValid, frequencySupported;
  };
  // First case: supported 0x03 has bits 0 and 1, valid 0x01 only bit 0, so compaction reads 55.5
  // while temperature is supported but not valid. Second case: supported is 0, yet valid bit 0
  // still lets 55.5 through.
  const Case cases[] = {{0x03, 0x01, true, true, true, false, false},
                        {0x00, 0x01, false, true, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.supported << "/" << c.valid);
    // The count runs on from case to case, and a record may be sent several times before it is
    // seen, so the wait is for any rise above this value and not for an exact number.
    const int before = counts.data.load();
    const auto record = PortRecord(kAsphaltSpec)
                            .With<int>("supported", c.supported)
                            .With<int>("valid", c.valid)
                            .With<float>("compaction", 55.5f)
                            .With<float>("temperature", 141.0f)
                            .With<float>("rear_temperature", 120.0f)
                            .With<int>("direction", 2)
                            .Bytes();
    ASSERT_TRUE(
        Stream("roller.asphaltCompactionDataOutput", record, [&] { return counts.data.load() > before; }));
    bool valid = false, supported = false;
    EXPECT_EQ(sensor.GetCompaction(valid, supported), c.compactionValid ? 55.5f : 0.0f);
    EXPECT_EQ(supported, c.compactionSupported);
    EXPECT_EQ(valid, c.compactionValid);
    // The record carries 141, but bit 1 of valid is clear in both cases, so the getter gives 0
    // instead of the stored number.
    EXPECT_EQ(sensor.GetTemperature(valid, supported), 0.0f);
    EXPECT_EQ(supported, c.temperatureSupported);
    EXPECT_EQ(valid, c.temperatureValid);
    sensor.GetFrequency(valid, supported);
    EXPECT_EQ(supported, c.frequencySupported);
    EXPECT_FALSE(sensor.IsForward(valid, supported)) << "direction 2";
    EXPECT_EQ(sensor.GetJump(valid, supported), 0.0f) << "a field the port does not carry";
  }
  EXPECT_EQ(sensor.GetLastTimestamp(), 0u) << "the runtime path keeps no time";
}

// Observers hear of changes, not of states: one start gives one event, further passes give none,
// and one stop gives the second.
TEST_F(RuntimeHubSensorsTest, CompactionOnlineFollowsTheRunState)
{
  mc::CompactionSensor sensor("roller", manager.get());
  Counts counts;
  sensor.OnlineEvent().Attach(Observer1<Counts, bool>(&counts, &Counts::OnOnline));
  // The observer is attached before the start, so the change cannot slip by unseen. The update
  // request makes the manager fetch the new run state.
  manager->GetComponent("roller")->Start();
  manager->RequestComponentsUpdate();
  // The state turns before the manager's thread tells the observers: both are waited for.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sensor.IsOnline() && counts.online.load() >= 1; },
                                          kRuntimePatience));
  EXPECT_EQ(counts.online.load(), 1);
  EXPECT_TRUE(counts.lastOnline.load());

  // Passes that find it running still change nothing.
  std::atomic<int> passes{0};
  // Counts the manager's status updates, so that the check below comes after several passes over
  // an unchanged state rather than after a fixed sleep.
  auto counting = manager->StatusUpdated.connect([&] { ++passes; });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return passes.load() >= 3; }, kRuntimePatience));
  EXPECT_EQ(counts.online.load(), 1);

  manager->GetComponent("roller")->Stop();
  manager->RequestComponentsUpdate();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !sensor.IsOnline() && counts.online.load() >= 2; },
                                          kRuntimePatience));
  EXPECT_EQ(counts.online.load(), 2);
  EXPECT_FALSE(counts.lastOnline.load());
  // The slot holds a reference to the local passes, and the manager outlives the test body, so the
  // slot must go before passes does.
  counting.disconnect();
}

TEST_F(RuntimeHubSensorsTest, LaserReceiverKeepsTheLowWordsOfItsRecord)
{
  mc::Hobrisk laser("laser", manager.get());
  EXPECT_EQ(laser.GetSensorID(), 255);
  EXPECT_EQ(laser.GetCaps(), 0u);
  EXPECT_EQ(laser.GetName(), "hobrisk");
  Counts counts;
  laser.DataEvent().Attach(Observer1<Counts, int>(&counts, &Counts::OnData));

  // A signal without a record: nothing stored, nothing fired.
  manager->GetComponent("laser")->OutputPort("output")->PushData({});
  EXPECT_EQ(counts.data.load(), 0);

  // The values are chosen too wide for what is kept. 70001 - 65536 = 4465 is the height word, and
  // 0x7F2A4 cut to 16 bits is 0xF2A4. The timestamp needs more than 32 bits and must come through
  // whole.
  const auto record = PortRecord(kLaserSpec)
                          .With<unsigned long long>("timestamp", 0x123456789ull)
                          .With<int>("height", 70001)
                          .With<int>("device_status", 0x7F2A4)
                          .Bytes();
  ASSERT_TRUE(Stream("laser.output", record, [&] { return counts.data.load() > 0; }));
  EXPECT_EQ(laser.GetHeightWord(), 4465) << "70001 keeps its low 16 bits";
  EXPECT_EQ(laser.GetStatusWord(), 0xF2A4);
  EXPECT_EQ(laser.GetLastTimestamp(), 0x123456789ull);
  vendrak::HobriskData data;
  laser.GetData(data);
  EXPECT_TRUE(data.onLaser);
  // The height word counts ten-thousandths: 4465 becomes 0.4465.
  EXPECT_NEAR(data.height, 0.4465, 1e-12);
  EXPECT_EQ(data.strikePosition, vendrak::HobriskData::Upper1);
  EXPECT_TRUE(data.batteryLow);
}

TEST_F(RuntimeHubSensorsTest, LaserReceiverOnlineIsTheComponentsStatus)
{
  mc::Hobrisk laser("laser", manager.get());
  struct Case {
    const char* name;
    Json::Value online;
    bool expected;
  };
  // The number 1 counts as online just as true does, but a text does not, whatever it says.
  const Case cases[] = {
      {"true", true, true}, {"false", false, false}, {"one", 1, true}, {"text", "yes", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value status;
    status["online"] = c.online;
    runtime.SetComponentStatus("laser", status);
    manager->RequestComponentsUpdate();
    // Waits for the raw JSON value to arrive, not for IsOnline to turn. A wrong conversion then
    // fails the expectation below instead of running into the time limit.
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return manager->GetComponent("laser")->GetStatus()["online"] == c.online; }, kRuntimePatience));
    EXPECT_EQ(laser.IsOnline(), c.expected);
  }
  // A sensor may be made for a component the runtime does not have; it reads as offline.
  mc::Hobrisk unknown("nobody", manager.get());
  EXPECT_FALSE(unknown.IsOnline());
}

TEST_F(RuntimeHubSensorsTest, SensorsGoWhileTheirPortsStream)
{
  // The receiver thread may be in a sensor's handler when the sensor is destroyed: the
  // destructor waits for it, and a call that comes later does nothing.
  {
    mc::Hobrisk first("laser", manager.get());
    mc::CompactionSensor second("roller", manager.get());
    Counts counts;
    first.DataEvent().Attach(Observer1<Counts, int>(&counts, &Counts::OnData));
    // One delivered record shows that the port is streaming before the rounds below begin. The
    // sensors of this block are then destroyed at its end.
    ASSERT_TRUE(Stream("laser.output", PortRecord(kLaserSpec).With<int>("height", 1).Bytes(),
                       [&] { return counts.data.load() > 0; }));
  }
  std::atomic<bool> stop{false};
  // No fatal assertion may stand between here and the join: it would return from the test with the
  // thread still joinable, and the thread's destructor would end the program.
  std::thread streamer([&] {
    const auto laser = PortRecord(kLaserSpec).With<int>("height", 2).Bytes();
    const auto roller = PortRecord(kAsphaltSpec).With<int>("valid", 1).Bytes();
    while (!stop.load()) {
      runtime.SendRecord("orvan", "laser.output", laser);
      runtime.SendRecord("orvan", "roller.asphaltCompactionDataOutput", roller);
    }
  });
  // Declared outside the loop so that it outlives the sensors of the rounds, whose handlers write
  // to it.
  Counts counts;
  // A round makes both sensors, attaches to them, yields to give the receiver thread a chance to
  // enter a handler, and destroys them at the closing brace. Many rounds make it likelier that a
  // destructor meets a running handler.
  for (int round = 0; round < 40; ++round) {
    mc::Hobrisk laser("laser", manager.get());
    mc::CompactionSensor roller("roller", manager.get());
    laser.DataEvent().Attach(Observer1<Counts, int>(&counts, &Counts::OnData));
    roller.DataEvent().Attach(Observer1<Counts, int>(&counts, &Counts::OnData));
    std::this_thread::yield();
  }
  stop.store(true);
  streamer.join();
  // The loop's sensors are gone by now, so this count is final and one more record must not raise
  // it.
  const int seen = counts.data.load();
  runtime.SendRecord("orvan", "laser.output", PortRecord(kLaserSpec).Bytes());
  EXPECT_EQ(counts.data.load(), seen) << "no handler of a destroyed sensor";
}
