/*
 * Checks how the mc sensors turn port records into readings, mostly against a fake runtime on
 * loopback. The fixture registers two components with the layouts of their output ports, a
 * DeploymentManager connects to them, and a sensor opened on that manager reads what arrives.
 * RecordBuilder lays out record bytes from the same layout text the runtime serves, so sender and
 * reader agree on offsets. A streaming test has to connect, open its sensor, send, and then wait
 * with Delivered, because records arrive asynchronously. Other tests work without streaming: on
 * the plain text functions, on a manager still connecting, and on a port filled by hand.
 */
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/Sensor.h"
#include "dovrel/tests/support/NullFileTransfer.h"

#include "runtime_client/Component.h"
#include "runtime_client/DataTypeSpec.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using mc::CLPSPositionSensor;
using mc::CSensor;
using mc::DeploymentManager;
using rctest::FakeRuntime;
using testsupport::WaitFor;

namespace {

// An upper bound for waits on the manager and the stream, not a delay: a wait ends once its
// condition holds, so only a failing test spends all of it.
constexpr std::chrono::seconds kSensorPatience{20};

// Both bit bounds are part of the field: solution runs from bit 0 to bit 3, four bits, and so
// holds 0 to 15. The test stores 4 there and reads it back as the position's code.
const char* const kLpsPosition = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"},
  {"name": "h_rms", "type": "float64"}, {"name": "v_rms", "type": "float64"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "solution", "bits_from": 0, "bits_to": 3}]}])";
// The types differ from field to field, and a test has to set each with a matching one: distance
// is float32 and goes through Set<float>, station_northing is float64 and goes through
// Set<double>.
const char* const kLpsMeta = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "current_horizontal_angle", "type": "float32"}, {"name": "distance", "type": "float32"},
  {"name": "current_vertical_angle", "type": "float32"}, {"name": "tracking_status", "type": "int32"},
  {"name": "error_flags", "type": "int32"}, {"name": "station_northing", "type": "float64"},
  {"name": "station_easting", "type": "float64"}, {"name": "station_elevation", "type": "float64"},
  {"name": "instrument_height", "type": "float64"}, {"name": "vertical_search_window", "type": "float32"},
  {"name": "horizontal_search_window", "type": "float32"}])";
// pitch_valid goes from bit 4 to bit 4 and is one bit wide, so both bounds are inclusive. The
// status word thus has six named bits of its 32: four for heading_type and one for each validity
// flag.
const char* const kAttitude = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "pitch", "type": "float64"}, {"name": "roll", "type": "float64"}, {"name": "heading", "type": "float64"},
  {"name": "pitch_sigma", "type": "float64"}, {"name": "roll_sigma", "type": "float64"},
  {"name": "heading_sigma", "type": "float64"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "heading_type", "bits_from": 0, "bits_to": 3},
    {"name": "pitch_valid", "bits_from": 4, "bits_to": 4}, {"name": "roll_valid", "bits_from": 5, "bits_to": 5}]}])";
// Neither this layout nor kAttitude has a field named error, and AttitudeAndCircleFitReadings
// relies on that when it expects the fit's error to read 0.
const char* const kCircle = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "state_id", "type": "int32"}, {"name": "centre_x", "type": "float64"}, {"name": "centre_y", "type": "float64"},
  {"name": "radius", "type": "float64"}])";

// A record of a data type, with the named fields set.
class RecordBuilder {
public:
  explicit RecordBuilder(const char* spec)
  {
    // The layout must be loaded first, since the record's size comes from it. All bytes start at
    // zero, and the tests count on this: a field that is not set, such as current_vertical_angle,
    // is expected to read as 0.
    m_spec.Load(spec);
    m_record.assign(static_cast<std::size_t>(m_spec.RecordSize()), 0);
  }
  // Writes through a loader made for this one call. The loader is used without a check, so the
  // name must be in the layout and T must suit the field; a part of a bitfield is named with a
  // dot, as in status.solution. Returning the builder lets calls be chained.
  template <class T> RecordBuilder& Set(const char* field, T value)
  {
    McLib::CreateDataFieldLoader<T>(m_spec, field, 0)->Set(m_record, value, 0);
    return *this;
  }
  // Returns a copy, so the bytes outlive the temporary builder that the tests chain their calls
  // on.
  std::vector<unsigned char> Bytes() const { return m_record; }

private:
  McLib::DataTypeSpec m_spec;
  std::vector<unsigned char> m_record;
};

class RuntimeSensorTest : public ::testing::Test {
protected:
  // Runs before a manager exists, so components, layouts and states are all in place at the first
  // connection. A test that needs another state, such as an offline component, changes it before
  // it calls Connected.
  void SetUp() override
  {
    // Ports carry the suffix Output here, while sensors are opened with the bare names: "position"
    // in Open goes with positionOutput on the component.
    runtime.AddComponent("lps", "total_station", "tcp",
                         {{"positionOutput", {"LpsPosition", false}}, {"metaDataOutput", {"LpsMeta", false}}});
    runtime.AddComponent("dual", "dual_gnss", "serial",
                         {{"attitudeOutput", {"Attitude", false}}, {"circleOutput", {"Circle", false}}});
    // The type names tie the ports above to their layouts, so they have to match the ones given to
    // AddComponent exactly.
    runtime.SetDataSpec("LpsPosition", kLpsPosition);
    runtime.SetDataSpec("LpsMeta", kLpsMeta);
    runtime.SetDataSpec("Attitude", kAttitude);
    runtime.SetDataSpec("Circle", kCircle);
    Json::Value online;
    online["online"] = true;
    runtime.SetComponentStatus("lps", online);
    runtime.SetComponentStatus("dual", online);
  }

  // Builds a manager on the fake runtime's own ports and returns it once it is connected.
  std::unique_ptr<DeploymentManager> Connected()
  {
    DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    // Periods of a few milliseconds keep the manager's rounds short, so that a change in the
    // runtime shows up quickly.
    settings.passMs = 5;
    settings.retryMs = 20;
    settings.selectMs = 5;
    settings.open = true;
    auto manager = std::make_unique<DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A manager that did
    // not connect is therefore still returned, with the test already marked as failed.
    EXPECT_TRUE(testsupport::WaitForQuickly(
        [&] { return manager->GetState() == DeploymentManager::Connected; }, kSensorPatience));
    return manager;
  }

  // Sends a record of a stream port once the runtime streams it.
  void Send(const std::string& port, const std::vector<unsigned char>& record)
  {
    // Picks the layout that belongs to the port, for the seed below only. Any name other than the
    // first three counts as the circle port, so a new port needs its own branch.
    const std::string spec = port == "lps.positionOutput" ? kLpsPosition
                             : port == "lps.metaDataOutput" ? kLpsMeta
                             : port == "dual.attitudeOutput" ? kAttitude
                                                             : kCircle;
    // The seed is a zero byte, the layout text, another zero byte and then the record. The first
    // byte is built with a count because a plain "\0" literal would convert to an empty string.
    testsupport::LeaveFuzzSeed("runtime-sensor", port, std::string(1, '\0') + spec + '\0' +
                                                           std::string(record.begin(), record.end()));
    // SendRecord fails until the runtime streams this port, so the send is repeated until it goes
    // through once.
    ASSERT_TRUE(WaitFor([&] { return runtime.SendRecord("orvan", port, record); }, kSensorPatience)) << port;
    // Remembered for Delivered to repeat. A second record for the same port replaces the first, so
    // only the latest is sent again.
    m_sent[port] = record;
  }

  // Waits until `delivered` holds, sending the records sent so far again meanwhile, as the box
  // streams its ports: a datagram that arrives before the sensor's handler is bound is dropped.
  template <class Condition> bool Delivered(Condition delivered)
  {
    return WaitFor(
        [&] {
          // Tested before anything is sent, so a condition that already holds causes no further
          // datagrams. Since records are repeated, a handler may run more than once, and the tests
          // ask for at least one call, not exactly one.
          if (delivered())
            return true;
          // The result is ignored on purpose of the loop itself: a send that fails is simply tried
          // again in the next round.
          for (const auto& [port, record] : m_sent)
            runtime.SendRecord("orvan", port, record);
          return false;
        },
        kSensorPatience);
  }


  // A member of the fixture, so it outlives the managers, which are locals of the test bodies and
  // still talk to it until they are destroyed.
  FakeRuntime runtime;
  std::map<std::string, std::vector<unsigned char>> m_sent;
};

} // namespace

// Checks the mapping from codes to texts without a runtime, including codes outside the known
// ones.
TEST(RuntimeSensorTexts, ErrorTrackingAndCircleStates)
{
  // Each set bit adds its words with a trailing space, and bit 3 comes before bit 0: 9 is 8 + 1
  // and gives the battery words followed by "Over Tilt ". "Good" stands for exactly 0; 16 sets
  // only a bit without words and gives an empty text.
  const std::pair<std::int32_t, const wchar_t*> errors[] = {
      {8, L"Batter Low Battery Off "}, {9, L"Batter Low Battery Off Over Tilt "}, {0, L"Good"}, {16, L""},
      {2, L"Signal Off "}, {6, L"Signal Off Bad Condition "},
  };
  for (const auto& [flags, text] : errors)
    EXPECT_EQ(mc::LPSErrorText(flags), text) << flags;
  // The known codes are not contiguous: 64 has a text while 8 has none, and negative codes are
  // unknown too.
  const std::pair<std::int32_t, const wchar_t*> tracking[] = {
      {0, L"Standby"}, {4, L"Rotating for Search"}, {7, L"Prediction"}, {64, L"Wait Prism Gps"}, {8, L"Unknown"},
      {-1, L"Unknown"},
  };
  for (const auto& [status, text] : tracking)
    EXPECT_EQ(mc::LPSTrackingText(true, status), text) << status;
  // The connection flag wins over the code: 1 is given here, yet the text is "Disconnected".
  EXPECT_EQ(mc::LPSTrackingText(false, 1), L"Disconnected");
  // State 2 has an empty text, which is different from "Unknown" for a code outside the table such
  // as 3.
  const std::pair<std::int32_t, const wchar_t*> states[] = {
      {-1, L"Invalid"}, {0, L"Straight"}, {1, L"Circle"}, {2, L""}, {3, L"Unknown"},
  };
  for (const auto& [id, text] : states)
    EXPECT_EQ(mc::DravikStateText(true, id), text) << id;
  EXPECT_EQ(mc::DravikStateText(false, 1), L"Disconnected");
}

// Covers the whole path from two separate ports to one combined reading, with distinct values so
// that a mixed-up field shows.
TEST_F(RuntimeSensorTest, TotalStationReadingsComeFromItsTwoPorts)
{
  auto manager = Connected();
  CLPSPositionSensor sensor(manager.get());
  std::atomic<int> data{0};
  std::atomic<int> meta{0};
  ASSERT_TRUE(sensor.Open("lps", "position", "metaData", [&] { ++data; }, [&] { ++meta; }));
  EXPECT_EQ(sensor.ReadLPSPositionData().trackingText, L"Disconnected") << "no record yet";

  // The 64-bit timestamp is 4294967296 + 5, one more than 32 bits can hold in its upper half, so a
  // reading that keeps the low 32 bits gives 5.
  Send("lps.positionOutput", RecordBuilder(kLpsPosition)
                                 .Set<unsigned long long>("timestamp", 0x100000005ull)
                                 .Set<double>("x", 10.5)
                                 .Set<double>("y", 20.25)
                                 .Set<double>("z", 3.0)
                                 .Set<double>("h_rms", 0.01)
                                 .Set<double>("v_rms", 0.02)
                                 .Set<int>("status.solution", 4)
                                 .Bytes());
  // The timestamp 77 differs from the position record's, which shows below which of the two
  // records the combined reading takes it from.
  Send("lps.metaDataOutput", RecordBuilder(kLpsMeta)
                                 .Set<unsigned long long>("timestamp", 77)
                                 .Set<float>("distance", 12.5f)
                                 .Set<int>("tracking_status", 64)
                                 .Set<int>("error_flags", 9)
                                 .Set<double>("station_northing", 1000.0)
                                 .Set<float>("horizontal_search_window", 0.5f)
                                 .Bytes());
  // Both counts are needed: the two records travel as separate datagrams, and one can arrive well
  // before the other.
  ASSERT_TRUE(Delivered([&] { return data.load() >= 1 && meta.load() >= 1; }));
  // The online state comes from the component's status and not from the records, so their arrival
  // does not prove it and it gets a wait of its own.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sensor.IsOnline(); }, kSensorPatience));

  const mc::CSensorData position = sensor.ReadPositionData();
  EXPECT_TRUE(position.hasData);
  EXPECT_TRUE(position.valid);
  EXPECT_EQ(position.code, 4);
  EXPECT_EQ(position.timestamp, 5u) << "the low 32 bits";
  EXPECT_EQ(position.first[1], 20.25);
  EXPECT_EQ(position.value5, GEO_UNSET) << "not used";
  EXPECT_EQ(position.value6, 0.02);
  EXPECT_EQ(position.stateText, L"Connected");

  const mc::CLPSPositionData lps = sensor.ReadLPSPositionData();
  EXPECT_EQ(lps.timestamp, 77u) << "the metadata's timestamp";
  EXPECT_EQ(lps.trackingText, L"Wait Prism Gps");
  EXPECT_EQ(lps.errorText, L"Batter Low Battery Off Over Tilt ");
  EXPECT_EQ(lps.distance, 12.5);
  EXPECT_EQ(lps.stationNorthing, 1000.0);
  EXPECT_EQ(lps.horizontalSearchWindow, 0.5f);
  EXPECT_EQ(lps.position[0], 10.5);
  EXPECT_EQ(lps.verticalAngle, 0.0) << "read from a record: 0, not the unset value";
}

TEST_F(RuntimeSensorTest, OnlineNeedsARunningComponentThatSaysSo)
{
  Json::Value offline;
  offline["online"] = false;
  // Set before connecting, so the manager does not see the component online first.
  runtime.SetComponentStatus("lps", offline);
  auto manager = Connected();
  CLPSPositionSensor sensor(manager.get());
  ASSERT_TRUE(sensor.Open("lps", "position", "metaData", nullptr, nullptr));
  // Metadata is really sent, so the defaults expected below come from the offline state and not
  // from a port without data.
  Send("lps.metaDataOutput", RecordBuilder(kLpsMeta).Set<int>("error_flags", 1).Bytes());
  // The sensor was opened without handlers, so the arrival is watched on the port itself.
  ASSERT_TRUE(Delivered([&] { return manager->GetComponent("lps")->OutputPort("metaDataOutput")->HasData(); }));
  EXPECT_FALSE(sensor.IsOnline());
  const mc::CLPSPositionData lps = sensor.ReadLPSPositionData();
  EXPECT_FALSE(lps.online);
  EXPECT_EQ(lps.errorText, L"Offline") << "metadata left at its defaults";
  EXPECT_EQ(lps.stationNorthing, GEO_UNSET);

  Json::Value hostile;
  hostile["online"] = "yes";
  runtime.SetComponentStatus("lps", hostile);
  manager->RequestComponentsUpdate();
  // Waits for the new status to be seen. Without this the next check could pass on the old status,
  // which was not online either.
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return manager->GetComponent("lps")->GetStatus()["online"].isString(); }, kSensorPatience));
  EXPECT_FALSE(sensor.IsOnline()) << "a status of another kind is not online";

  // A sensor that was never bound to a component must answer too, with not online.
  CSensor unbound(manager.get());
  EXPECT_FALSE(unbound.IsOnline());
}

TEST_F(RuntimeSensorTest, AttitudeAndCircleFitReadings)
{
  auto manager = Connected();
  CSensor sensor(manager.get());
  std::atomic<int> circle{0};
  // Only the circle port has a handler here; the arrival of the attitude record is seen through
  // hasData in the wait below.
  ASSERT_TRUE(sensor.Open("dual", "attitude", "circle", nullptr, [&] { ++circle; }));
  // pitch_valid is left out and stays 0, so the two validity texts must differ: "false" for pitch,
  // "true" for roll.
  Send("dual.attitudeOutput", RecordBuilder(kAttitude)
                                  .Set<double>("pitch", 0.1)
                                  .Set<double>("roll", -0.2)
                                  .Set<double>("heading", 1.5)
                                  .Set<double>("heading_sigma", 0.003)
                                  .Set<int>("status.heading_type", 2)
                                  .Set<int>("status.roll_valid", 1)
                                  .Bytes());
  Send("dual.circleOutput", RecordBuilder(kCircle)
                                .Set<int>("state_id", 1)
                                .Set<double>("centre_x", 5.0)
                                .Set<double>("centre_y", 7.0)
                                .Set<double>("radius", 2.5)
                                .Bytes());
  ASSERT_TRUE(Delivered([&] { return circle.load() >= 1 && sensor.ReadAttitudeData().hasData; }));

  const mc::CDravikAttitudeData fit = sensor.ReadDravikAttitudeData();
  EXPECT_EQ(fit.value3, 1.5);
  EXPECT_EQ(fit.second[2], 0.003);
  EXPECT_TRUE(fit.valid);
  EXPECT_TRUE(fit.headingValid);
  EXPECT_EQ(fit.pitchValidText, L"false");
  EXPECT_EQ(fit.rollValidText, L"true");
  EXPECT_EQ(fit.circleStateText, L"Circle");
  EXPECT_EQ(fit.centre.north, 7.0) << "the port's y is north";
  EXPECT_EQ(fit.centre.east, 5.0);
  EXPECT_EQ(fit.radius, 2.5);
  EXPECT_EQ(fit.error, 0.0) << "a field the layout lacks reads 0";

  // The cached loader of a field follows the type it is read as.
  McLib::OutputPort* port = manager->GetComponent("dual")->OutputPort("attitudeOutput");
  // The order matters. Heading is 1.5, so it reads as true first; if the loader for bool were used
  // again for the second read, the result would be 1.0 and not 1.5.
  EXPECT_TRUE(port->GetField<bool>("heading"));
  EXPECT_EQ(port->GetField<double>("heading"), 1.5);
}

TEST_F(RuntimeSensorTest, WithoutMetadataPortsAndBeforeConnecting)
{
  DeploymentManager::Settings settings;
  settings.address = "127.0.0.1";
  settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
  settings.receiverPort = 0;
  settings.retryMs = 20;
  settings.passMs = 5;
  // Scripted before the manager is made, so its request for the components meets the 503 and it
  // stays in the Connecting state that the test needs.
  runtime.Script("GET", "all_components", rctest::HttpReply{503, "busy"});
  DeploymentManager manager(settings, std::make_unique<dovreltest::NullFileTransfer>());
  ASSERT_EQ(manager.GetState(), DeploymentManager::Connecting);

  CLPSPositionSensor sensor(&manager);
  // Bind works without a connection; the empty third name leaves the sensor without a metadata
  // port.
  ASSERT_TRUE(sensor.Bind("lps", "position", ""));
  const mc::CLPSPositionData lps = sensor.ReadLPSPositionData();
  EXPECT_EQ(lps.errorText, L"Offline");
  // Empty because there is no metadata port at all. With a port that has no record yet, the total
  // station test expects "Disconnected" instead.
  EXPECT_EQ(lps.trackingText, L"");
  EXPECT_EQ(lps.stateText, L"Disconnected") << "a default record: its base is not filled";
  EXPECT_EQ(sensor.ReadPositionData().stateText, L"Connecting");
  // Two kinds of absence show in this test: a bound port without a record reads 0, while values of
  // a port that was never bound, like the radius below, keep their unset value.
  EXPECT_EQ(sensor.ReadPositionData().value1, 0.0) << "read from an empty port";

  const mc::CDravikAttitudeData attitude = sensor.ReadDravikAttitudeData();
  EXPECT_EQ(attitude.stateText, L"Connecting");
  EXPECT_EQ(attitude.circleStateText, L"Offline");
  EXPECT_EQ(attitude.radius, GEO_UNSET);
  EXPECT_EQ(attitude.stateId, mc::kSensorUnsetInteger);
}

// Opens one sensor twice on the same port with different handlers and checks that records reach
// just the second.
TEST_F(RuntimeSensorTest, OpeningAgainDropsTheOldHandlers)
{
  auto manager = Connected();
  CLPSPositionSensor sensor(manager.get());
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  ASSERT_TRUE(sensor.Open("lps", "position", "", [&] { ++first; }, nullptr));
  ASSERT_TRUE(sensor.Open("lps", "position", "", [&] { ++second; }, nullptr));
  Send("lps.positionOutput", RecordBuilder(kLpsPosition).Set<double>("x", 1.0).Bytes());
  // Once the second handler has run, a record has passed through the port, so a first handler
  // still bound would have had its chance to count.
  ASSERT_TRUE(Delivered([&] { return second.load() > 0; }));
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(runtime.StreamPorts("orvan").count("lps.positionOutput"), 1u) << "one stream for both requests";
}

// A layout from the box that holds a field as text where the sensor reads a number: that field
// reads as missing and the others still read, instead of the port's refusal ending the reader.
TEST(RuntimeSensorLayouts, AFieldHeldAsTextReadsAsMissing)
{
  DeploymentManager::Settings settings;
  settings.address = "127.0.0.1";
  settings.restPort = 9; // never asked: binding a sensor makes no request
  settings.open = false;
  DeploymentManager manager(settings, std::make_unique<dovreltest::NullFileTransfer>());
  CSensor sensor(&manager);
  ASSERT_TRUE(sensor.Bind("dual", "attitude", "circle"));
  const std::shared_ptr<McLib::Component> component = manager.GetComponent("dual");
  // No runtime reports a state in this test, so it is set by hand.
  component->SetStateFromName("Running");
  // Both text fields are 8 bytes, as wide as the numbers usually held there, and roll comes after
  // them, so its value shows that reading goes on past the refused fields.
  const char* const spec = R"([{"name": "timestamp", "type": "string", "size": 8},
    {"name": "pitch", "type": "string", "size": 8}, {"name": "roll", "type": "float64"}])";
  McLib::OutputPort* port = component->OutputPort("attitudeOutput");
  ASSERT_TRUE(port->SetDataType(spec));
  // Pushed straight into the port, after its layout is set. The text "12345" would parse as a
  // number, yet the timestamp is expected to be 0: text is not converted.
  port->PushData(RecordBuilder(spec).Set<std::string>("timestamp", "12345").Set<double>("roll", -0.25).Bytes());

  mc::CSensorData data;
  ASSERT_NO_THROW(data = sensor.ReadAttitudeData());
  EXPECT_TRUE(data.hasData);
  EXPECT_EQ(data.timestamp, 0u);
  EXPECT_EQ(data.value1, 0.0) << "pitch";
  EXPECT_EQ(data.value2, -0.25) << "roll, after the field that reads as missing";
  ASSERT_NO_THROW((void)sensor.ReadDravikAttitudeData());
}
