#include "dovrel/mc/RotationSensor.h"
#include "dovrel/mc/STSensor.h"
#include "dovrel/mc/SlopeSensor.h"
#include "dovrel/tests/mc/RuntimeFixture.h"

#include "runtime_client/DataPorts.h"
#include "runtime_client/PortPacket.h"
#include "testsupport/NoNumbers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

using mctest::Distance;
using mctest::RecordBuilder;
using mctest::kDistanceSpec;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

const char* const kAngleSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "angle", "type": "float32"}])";
const char* const kPitchSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "pitch", "type": "float32"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "pitch_valid", "bits_from": 4, "bits_to": 4}]}])";
const char* const kDisplaySpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "value", "type": "float64"}])";
const char* const kDisplaySpecWithoutValue = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "level", "type": "float64"}])";

std::vector<unsigned char> Pitch(std::uint64_t timestamp, float pitch, bool valid)
{
  return RecordBuilder(kPitchSpec)
      .Set<unsigned long long>("timestamp", timestamp)
      .Set<double>("pitch", pitch)
      .Set<bool>("status.pitch_valid", valid)
      .Bytes();
}

class RuntimeSlopeSensorsTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent("cab", "rotation_sensor", "canopen", {{"angleOutput", {"Angle", false}}});
    runtime.AddComponent("blade", "acs80", "canopen", {{"attitudeOutput", {"Pitch", false}}});
    for (const char* st : {"st_left", "st_right"})
      runtime.AddComponent(st, "st_sonic", "canopen",
                           {{"distanceOutput", {"Distance", false}}, {"display_data", {"Display", true}}});
    runtime.AddComponent("st_bad", "st_sonic", "canopen",
                         {{"distanceOutput", {"Distance", false}}, {"display_data", {"BadDisplay", true}}});
    runtime.SetDataSpec("Angle", kAngleSpec);
    runtime.SetDataSpec("Pitch", kPitchSpec);
    runtime.SetDataSpec("Distance", kDistanceSpec);
    runtime.SetDataSpec("Display", kDisplaySpec);
    runtime.SetDataSpec("BadDisplay", kDisplaySpecWithoutValue);
    for (const char* name : {"cab", "blade", "st_left", "st_right", "st_bad"})
      SetOnline(name, true);
    manager = Connect();
    passes = std::make_shared<std::atomic<int>>(0);
    auto count = passes;
    connection = manager->StatusUpdated.connect([count] { count->fetch_add(1); });
    ASSERT_TRUE(Described(*manager, "st_right", "st_sonic"));
  }
  void TearDown() override { connection.disconnect(); }

  // Waits until the runtime was told of the display ports and two passes ran since, so that
  // every sensor's status handler has seen the ports' data types.
  bool DisplayPortsKnown(std::size_t ports)
  {
    const bool told = WaitForNotified(
        [&] {
          for (const auto& request : runtime.RequestsOf("POST"))
            if (request.target == "udp_client/orvan" && rctest::JsonOf(request.body)["ports"].size() >= ports)
              return true;
          return false;
        },
        mctest::kPatience);
    const int now = passes->load();
    return told && testsupport::WaitForNotified([&] { return passes->load() >= now + 2; }, mctest::kPatience);
  }

  std::vector<std::vector<unsigned char>> Displayed(int dataId)
  {
    const auto all = runtime.ReceivedRecords();
    const auto found = all.find(dataId);
    return found == all.end() ? std::vector<std::vector<unsigned char>>() : found->second;
  }

  std::unique_ptr<mc::DeploymentManager> manager;
  std::shared_ptr<std::atomic<int>> passes;
  boost::signals2::connection connection;
};

} // namespace

TEST_F(RuntimeSlopeSensorsTest, RotationAddsItsOwnOffsetOnArrival)
{
  mc::RotationSensor rotation("cab", manager.get(), 1);
  EXPECT_EQ(rotation.GetName(), "cab");
  double offset = 0;
  EXPECT_TRUE(rotation.GetRotationSensorOffset(offset));
  EXPECT_EQ(offset, 2e-308);
  EXPECT_TRUE(rotation.SetRotationSensorOffset(0.5));
  double value = 0;
  const auto record = RecordBuilder(kAngleSpec).Set<double>("angle", 1.0).Bytes();
  ASSERT_TRUE(SendUntil("cab.angleOutput", record, [&] { return rotation.GetRotation(value) && value == 1.5; },
                        kAngleSpec));
  EXPECT_EQ(rotation.GetCommsState(), COMMS_CONNECTED);
  EXPECT_TRUE(rotation.GetRotationSensorOffset(offset));
  EXPECT_EQ(offset, 0.5);

  SetOnline("cab", false);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return !rotation.GetRotation(value); }, mctest::kPatience));
  EXPECT_EQ(value, 1.5); // the value stays; validity follows the status
  EXPECT_EQ(rotation.GetCommsState(), COMMS_DISCONNECTED);
  rotation.SetSimulatorMode(true);
  EXPECT_TRUE(rotation.GetRotation(value));
}

// An angle that is not a number or is infinite is no rotation: the rotation stays the last good
// one.
TEST_F(RuntimeSlopeSensorsTest, RotationTakesNoAngleThatIsNoNumber)
{
  mc::RotationSensor rotation("cab", manager.get(), 1);
  EXPECT_TRUE(rotation.SetRotationSensorOffset(0.5));
  double value = 0;
  double good = 0.0;
  for (double angle : testsupport::kNoNumbers<double>) {
    SCOPED_TRACE(testing::Message() << "angle " << angle);
    good += 0.125;
    const auto record = RecordBuilder(kAngleSpec).Set<double>("angle", good).Bytes();
    ASSERT_TRUE(SendUntil("cab.angleOutput", record,
                          [&] { return rotation.GetRotation(value) && value == 0.5 + good; }));
    const std::uint64_t handled = mctest::HandledDatagrams().load();
    ASSERT_TRUE(SendOnce("cab.angleOutput", RecordBuilder(kAngleSpec).Set<double>("angle", angle).Bytes()));
    ASSERT_TRUE(HandledAnd(handled, [] { return true; }));
    EXPECT_TRUE(rotation.GetRotation(value));
    EXPECT_EQ(value, 0.5 + good);
  }
}

TEST_F(RuntimeSlopeSensorsTest, SlopeTakesOnlyValidPitches)
{
  mc::SlopeSensor slope("blade", manager.get(), 1);
  EXPECT_EQ(slope.Name(), L"blade");
  EXPECT_TRUE(slope.SetOffset(0.25));
  EXPECT_EQ(slope.GetOffset(true), 0.25);
  double value = 0;
  ASSERT_TRUE(SendUntil("blade.attitudeOutput", Pitch(1, 0.5f, true), [&] { return slope.GetSlope(value) && value == 0.75; },
                        kPitchSpec));
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return slope.GetCommsState() == COMMS_CONNECTED; },
                                          mctest::kPatience));
  // An invalid pitch changes nothing; the next valid one is taken again.
  ASSERT_TRUE(SendOnce("blade.attitudeOutput", Pitch(2, 0.9f, false)));
  ASSERT_TRUE(SendUntil("blade.attitudeOutput", Pitch(3, -0.25f, true), [&] { return slope.GetSlope(value) && value == 0.0; }));
  ASSERT_TRUE(SendOnce("blade.attitudeOutput", Pitch(4, 0.9f, false)));
  ASSERT_TRUE(SendUntil("blade.attitudeOutput", Pitch(5, 0.9f, false), [&] { return passes->load() > 3; }));
  EXPECT_TRUE(slope.GetSlope(value));
  EXPECT_EQ(value, 0.0);

  SetOnline("blade", false);
  EXPECT_TRUE(testsupport::WaitForNotified(
      [&] { return slope.GetCommsState() == COMMS_DISCONNECTED && !slope.SlopeValid(); }, mctest::kPatience));
  EXPECT_TRUE(slope.UpdateSensorConfig());
}

// A pitch marked valid that is not a number or is infinite is no slope: the slope stays the last
// good one, as for a pitch marked invalid.
TEST_F(RuntimeSlopeSensorsTest, SlopeTakesNoPitchThatIsNoNumber)
{
  mc::SlopeSensor slope("blade", manager.get(), 1);
  EXPECT_TRUE(slope.SetOffset(0.25));
  double value = 0;
  std::uint64_t time = 1;
  for (float pitch : testsupport::kNoNumbers<float>) {
    SCOPED_TRACE(testing::Message() << "pitch " << pitch);
    const float good = static_cast<float>(time) / 8.0f;
    ASSERT_TRUE(SendUntil("blade.attitudeOutput", Pitch(time++, good, true),
                          [&] { return slope.GetSlope(value) && value == 0.25 + good; }));
    const std::uint64_t handled = mctest::HandledDatagrams().load();
    ASSERT_TRUE(SendOnce("blade.attitudeOutput", Pitch(time++, pitch, true)));
    ASSERT_TRUE(HandledAnd(handled, [] { return true; }));
    EXPECT_TRUE(slope.GetSlope(value));
    EXPECT_EQ(value, 0.25 + good);
  }
}

TEST_F(RuntimeSlopeSensorsTest, LedPatternOfElevationErrors)
{
  const std::pair<double, int> table[] = {{0.0, 1},   {0.0029, 1}, {-0.0029, 1}, {0.003, 3}, {-0.003, 2},
                                          {0.059, 3}, {-0.05, 2},  {0.06, 5},    {-0.06, 4}, {0.1199, 5},
                                          {-0.12, 6}, {0.12, 7},   {5.0, 7},     {-5.0, 6}};
  for (const auto& [error, pattern] : table)
    EXPECT_EQ(mc::STSensor::ElevToLEDPattern(error), pattern) << error;
}

TEST_F(RuntimeSlopeSensorsTest, StSensorsShowTheErrorOnEveryFifthUpdate)
{
  const int before = mc::STSensor::instances;
  auto left = std::make_unique<mc::STSensor>(SMP_BODY_LEFT, "st_left", manager.get(), 1);
  auto right = std::make_unique<mc::STSensor>(SMP_BODY_RIGHT, "st_right", manager.get(), 1);
  EXPECT_EQ(mc::STSensor::instances, before + 2);
  const int leftId = left->DisplayDataId();
  const int rightId = right->DisplayDataId();
  EXPECT_EQ(leftId, 10 + before);
  EXPECT_EQ(rightId, 11 + before);
  EXPECT_EQ(left->Identifier(), L"Sonic Sensor");
  EXPECT_TRUE(left->IsStandalone());
  ASSERT_TRUE(DisplayPortsKnown(2));
  EXPECT_TRUE(left->IsConnected());

  // The streams carry both ports once a first record of each got through; a last one of each
  // fences off records still in flight.
  ASSERT_TRUE(SendUntil("st_left.distanceOutput", Distance(1.0), [&] { return left->GetDistance() == 1.0; }));
  ASSERT_TRUE(SendUntil("st_right.distanceOutput", Distance(1.0), [&] { return right->GetDistance() == 1.0; }));
  ASSERT_TRUE(SendUntil("st_left.distanceOutput", Distance(1.5), [&] { return left->GetDistance() == 1.5; }));
  ASSERT_TRUE(SendUntil("st_right.distanceOutput", Distance(1.5), [&] { return right->GetDistance() == 1.5; }));

  // One distance update, waited for until its handlers ended (the throttle moved on and the
  // manager told the datagram handled); whether it was the one that sends.
  const auto update = [&](const char* port, double distance) {
    const int throttle = mc::STSensor::DisplayThrottle();
    LeaveRecordSeed(port, kDistanceSpec, Distance(distance));
    const std::uint64_t handled = mctest::HandledDatagrams().load();
    EXPECT_TRUE(SendOnce(port, Distance(distance)));
    EXPECT_TRUE(HandledAnd(handled, [&] { return mc::STSensor::DisplayThrottle() == (throttle + 1) % 5; }));
    return throttle == 0;
  };

  // Distance 0.25 under an offset of 0.2: raw elevation -0.25, elevation -0.05, pattern 2.
  EXPECT_TRUE(left->SetElevationOffset(0.2, false));
  int sends = 0;
  std::vector<int> sendingSensors;
  for (int n = 0; n < 10; ++n) {
    const bool leftOne = n % 2 == 0;
    if (update(leftOne ? "st_left.distanceOutput" : "st_right.distanceOutput", 0.25)) {
      ++sends;
      sendingSensors.push_back(leftOne ? leftId : rightId);
    }
  }
  EXPECT_EQ(sends, 2);
  EXPECT_DOUBLE_EQ(left->GetRawElevation(), -0.25);
  EXPECT_DOUBLE_EQ(left->GetElevation(), -0.05);
  EXPECT_TRUE(left->PositionIsValid());
  // Records sent for the distances above may still be on their way, so the two sent now are told
  // by their numbers: the last two of the counter the sensors share, the last one built.
  const auto counterOf = [](const unsigned char* bytes) {
    unsigned long long counter = 0;
    for (int b = 7; b >= 0; --b)
      counter = counter << 8 | bytes[b];
    return counter;
  };
  unsigned long long lastSent = 0;
  for (const char* name : {"st_left", "st_right"}) {
    const McLib::Record packet = manager->GetComponent(name)->InputPort("display_data")->Packet();
    ASSERT_EQ(packet.size(), 25u);
    lastSent = std::max(lastSent, counterOf(packet.data() + 6));
  }
  const auto shown = [&](unsigned long long counter) {
    for (int id : {leftId, rightId})
      for (const auto& record : Displayed(id))
        if (record.size() == 17u && counterOf(record.data()) == counter)
          return true;
    return false;
  };
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return shown(lastSent - 1) && shown(lastSent); }, mctest::kPatience));

  // The left sensor's last packet, byte for byte: counter, data id, the pattern as a real.
  if (std::find(sendingSensors.begin(), sendingSensors.end(), leftId) != sendingSensors.end()) {
    const auto packet = Displayed(leftId).back();
    ASSERT_EQ(packet.size(), 17u);
    const std::vector<unsigned char> tail(packet.begin() + 8, packet.end());
    EXPECT_EQ(tail, (std::vector<unsigned char>{static_cast<unsigned char>(leftId), 0, 0, 0, 0, 0, 0, 0, 0x40}));
  }
  // The frames themselves (sync, length, CRC) were checked by the runtime; the last one the left
  // sensor built, byte for byte (its handler ended before the throttle moved on):
  EXPECT_EQ(runtime.BadPackets(), 0);
  if (std::find(sendingSensors.begin(), sendingSensors.end(), leftId) != sendingSensors.end()) {
    const McLib::Record packet = manager->GetComponent("st_left")->InputPort("display_data")->Packet();
    ASSERT_EQ(packet.size(), 25u);
    std::vector<unsigned char> golden = {0xA5, 0xA5, 0x00, 0x00, 0x11, 0x00};
    golden.insert(golden.end(), packet.begin() + 6, packet.begin() + 14); // the shared counter
    const std::vector<unsigned char> rest = {static_cast<unsigned char>(leftId), 0, 0, 0, 0, 0, 0, 0, 0x40};
    golden.insert(golden.end(), rest.begin(), rest.end());
    const std::uint16_t crc = McLib::Crc16Xmodem(golden.data() + 2, golden.size() - 2);
    golden.push_back(static_cast<unsigned char>(crc & 0xFF));
    golden.push_back(static_cast<unsigned char>(crc >> 8));
    EXPECT_EQ(std::vector<unsigned char>(packet.begin(), packet.end()), golden);
  }
  // Each packet takes the next number of the counter all ST sensors share.
  {
    std::vector<unsigned long long> counters;
    for (int id : {leftId, rightId})
      for (const auto& record : Displayed(id)) {
        unsigned long long counter = 0;
        for (int b = 7; b >= 0; --b)
          counter = counter << 8 | record[static_cast<std::size_t>(b)];
        counters.push_back(counter);
      }
    std::sort(counters.begin(), counters.end());
    ASSERT_GE(counters.size(), 2u);
    EXPECT_EQ(counters[counters.size() - 1], counters[counters.size() - 2] + 1);
  }

  // Distance 0 is valid; a negative one makes the position invalid and sends pattern 0.
  const auto untilSending = [&](const char* p, double distance) {
    while (mc::STSensor::DisplayThrottle() != 0)
      update(p, 1.0);
    return update(p, distance);
  };
  EXPECT_TRUE(left->SetElevationOffset(0.0, true));
  ASSERT_TRUE(untilSending("st_left.distanceOutput", 0.0));
  EXPECT_TRUE(left->PositionIsValid());
  EXPECT_EQ(left->GetElevation(), 0.0);
  ASSERT_TRUE(testsupport::WaitForNotified(
      [&] { return !Displayed(leftId).empty() && Displayed(leftId).back()[16] == 0x3F; },
      mctest::kPatience)); // pattern 1.0
  ASSERT_TRUE(untilSending("st_left.distanceOutput", -0.01));
  EXPECT_FALSE(left->PositionIsValid());
  ASSERT_TRUE(WaitForNotified(
      [&] {
        const auto shown = Displayed(leftId);
        return !shown.empty() && std::all_of(shown.back().begin() + 9, shown.back().end(), [](unsigned char b) { return b == 0; });
      },
      mctest::kPatience));
  EXPECT_EQ(runtime.BadPackets(), 0);

  // Matching makes the present height read 0; offsets are set directly.
  ASSERT_TRUE(untilSending("st_left.distanceOutput", 0.4));
  EXPECT_TRUE(left->DoMatch());
  EXPECT_DOUBLE_EQ(left->GetElevation(), 0.0);
  EXPECT_TRUE(left->SetElevationOffsetDirect(0.1));
  EXPECT_DOUBLE_EQ(left->GetElevation(), -0.3);

  // Going offline: not connected, no valid position, and the display port is asked for again.
  const auto tableWrites = [&] {
    std::size_t n = 0;
    for (const auto& request : runtime.RequestsOf("POST"))
      n += request.target == "udp_client/orvan";
    return n;
  };
  const std::size_t writes = tableWrites();
  SetOnline("st_left", false);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return !left->IsConnected(); }, mctest::kPatience));
  EXPECT_FALSE(left->PositionIsValid());
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return tableWrites() > writes; }, mctest::kPatience));
  EXPECT_TRUE(right->IsConnected());
}

TEST_F(RuntimeSlopeSensorsTest, StDisplayIdsStayUniqueAmongLiveSensors)
{
  const int before = mc::STSensor::instances;
  auto first = std::make_unique<mc::STSensor>(SMP_BODY_LEFT, "st_left", manager.get(), 1);
  auto second = std::make_unique<mc::STSensor>(SMP_BODY_RIGHT, "st_right", manager.get(), 1);
  EXPECT_EQ(second->DisplayDataId(), first->DisplayDataId() + 1);
  const int secondId = second->DisplayDataId();
  first.reset();
  EXPECT_EQ(mc::STSensor::instances, before + 1);
  // The count would give the second sensor's id again.
  auto third = std::make_unique<mc::STSensor>(SMP_BODY_LEFT, "st_left", manager.get(), 1);
  EXPECT_NE(third->DisplayDataId(), secondId);
  EXPECT_GE(third->DisplayDataId(), 10);
}

TEST_F(RuntimeSlopeSensorsTest, StDisplayWithoutValueFieldSendsNothing)
{
  mc::STSensor sensor(SMP_BODY_MIDDLE, "st_bad", manager.get(), 1);
  ASSERT_TRUE(DisplayPortsKnown(1));
  const int id = sensor.DisplayDataId();
  sensor.SendLEDPattern(3);
  McLib::InputPort& port = *manager->GetComponent("st_bad")->InputPort("display_data");
  try {
    port.SetField<double>("value", 3.0);
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Port field not found:display_data.value");
  }
  // A good sensor's packet after it arrives first, so the bad one's would have been seen.
  auto good = std::make_unique<mc::STSensor>(SMP_BODY_LEFT, "st_left", manager.get(), 1);
  ASSERT_TRUE(DisplayPortsKnown(2));
  good->SendLEDPattern(3);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return !Displayed(good->DisplayDataId()).empty(); },
                                          mctest::kPatience));
  EXPECT_TRUE(Displayed(id).empty());
}
