/*
 * Checks an Inclinometer against a fake runtime: the configuration it reads and writes, the
 * attitude records it stores and its reaction to status changes. The fixture registers the
 * component "boom", puts it online and stores its properties before a test body starts. Records
 * built by Attitude go out on boom.attitudeOutput, and a test waits until GetLastTimestamp shows
 * the timestamp it sent before it calls the getters. The configuration tests call the setters,
 * then compare what the inclinometer reports with what reached the runtime.
 */
#include "dovrel/mc/Inclinometer.h"
#include "dovrel/tests/mc/RuntimeFixture.h"

#include "dovrel/vendrak/Event1.h"
#include "testsupport/NoNumbers.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

using mc::Inclinometer;
using mctest::RecordBuilder;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

// The field names here must match the ones Attitude sets. The status word packs the heading type
// in bits 0 to 3 and the two valid flags in bits 4 and 5, so heading type 3 with valid pitch and
// roll is 3 + 16 + 32 = 51.
const char* const kAttitudeSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "heading", "type": "float64"}, {"name": "pitch", "type": "float32"}, {"name": "roll", "type": "float32"},
  {"name": "heading_sigma", "type": "float32"}, {"name": "pitch_sigma", "type": "float32"},
  {"name": "roll_sigma", "type": "float32"},
  {"name": "status", "type": "bitfield", "bits": 32, "fields": [{"name": "heading_type", "bits_from": 0, "bits_to": 3},
    {"name": "pitch_valid", "bits_from": 4, "bits_to": 4}, {"name": "roll_valid", "bits_from": 5, "bits_to": 5}]}])";

// The defaults describe a fully valid record, so a test names just the flag it wants to clear. The
// sigmas are fixed and differ from one another, which lets a test notice if two of them are
// swapped.
std::vector<unsigned char> Attitude(std::uint64_t timestamp, double heading, float pitch, float roll,
                                    bool pitchValid = true, bool rollValid = true, int headingType = 3)
{
  return RecordBuilder(kAttitudeSpec)
      .Set<unsigned long long>("timestamp", timestamp)
      .Set<double>("heading", heading)
      .Set<double>("pitch", pitch)
      .Set<double>("roll", roll)
      .Set<double>("heading_sigma", 0.01)
      .Set<double>("pitch_sigma", 0.02)
      .Set<double>("roll_sigma", 0.03)
      .Set<int>("status.heading_type", headingType)
      .Set<bool>("status.pitch_valid", pitchValid)
      .Set<bool>("status.roll_valid", rollValid)
      .Bytes();
}

struct OnlineCounter {
  void OnOnline(bool& online)
  {
    states.push_back(online);
    // Counted after the push: a test that has seen the new count can then read the matching entry
    // of the plain, unlocked vector.
    count.fetch_add(1);
  }
  std::vector<bool> states;
  std::atomic<int> count{0};
};

class InclinometerTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent("boom", "acs80", "canopen", {{"attitudeOutput", {"Attitude", false}}});
    runtime.SetDataSpec("Attitude", kAttitudeSpec);
    SetOnline("boom", true);
    manager = Connect();
    // The weight and system/capabilities are left out on purpose, as tests rely on their absence.
    // The offsets 0.25 and -0.5 are exact in binary, so they can be compared with EXPECT_EQ after
    // passing through JSON and float.
    ASSERT_TRUE(StoreProperties(*manager, "boom",
                                rctest::JsonOf(R"({"filter_level": 4, "orientation": 2, "x_offset": 0.25,
                                  "y_offset": -0.5, "connection": {"serial": 4711, "node_id": 12}})")));
    ASSERT_TRUE(Described(*manager, "boom", "acs80"));
  }

  // Inclinometers get this as a raw pointer. They are locals of the test bodies and so are
  // destroyed before the fixture releases the manager.
  std::unique_ptr<mc::DeploymentManager> manager;
};

} // namespace

TEST_F(InclinometerTest, ReadsConfigurationThroughItsDriver)
{
  Inclinometer inclinometer("boom", manager.get(), 1);
  EXPECT_EQ(inclinometer.GetName(), "boom");
  EXPECT_EQ(inclinometer.GetType(), "acs80");
  EXPECT_EQ(inclinometer.GetSensorID(), 0);
  EXPECT_EQ(inclinometer.GetSerialNumber(), 4711u);
  EXPECT_EQ(inclinometer.GetFilterLevel(), 4.f);
  EXPECT_EQ(inclinometer.GetOrientation(), 2u);
  EXPECT_EQ(inclinometer.GetPitchOffset(), 0.25f);
  EXPECT_EQ(inclinometer.GetRollOffset(), -0.5f);
  EXPECT_EQ(inclinometer.GetNodeID(), 12);
  // The weight is missing: not known, while the others still were read.
  EXPECT_FALSE(inclinometer.WeightKnown());
  EXPECT_TRUE(inclinometer.FilterLevelKnown());
  EXPECT_TRUE(inclinometer.OrientationKnown());
  EXPECT_TRUE(inclinometer.RollOffsetKnown());
  EXPECT_EQ(inclinometer.GetPitchType(), 1);
  EXPECT_EQ(inclinometer.GetRollType(), 2);

  // Caught by hand because the message is checked as well as the type. Without the ADD_FAILURE a
  // call that returned normally would pass unnoticed.
  try {
    inclinometer.GetCaps();
    ADD_FAILURE() << "no throw";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "Property not found system/capabilities");
  }
  // 4294967297 is 2^32 + 1, so a value cut to 32 bits would come back as 1. The store happens
  // after construction, which shows that the existing inclinometer picks up the new property.
  ASSERT_TRUE(StoreProperties(*manager, "boom", rctest::JsonOf(R"({"system": {"capabilities": 4294967297}})")));
  EXPECT_EQ(inclinometer.GetCaps(), 4294967297ull);
}

TEST_F(InclinometerTest, StoresAttitudeRecordsWithNormalisedHeadings)
{
  Inclinometer inclinometer("boom", manager.get(), 1);
  const double twoPi = 2 * std::numbers::pi;
  // Pairs of heading sent and heading expected, in radians. One turn is added to -0.1, giving
  // about 6.1832, and taken off 7.0, giving about 0.7168. The values 150 and -150 are expected
  // back unchanged, so this is not a general reduction into one turn. 2e-308 is too small for a
  // float and becomes 0.
  const std::pair<double, float> headings[] = {
      {-0.1, static_cast<float>(twoPi - 0.1)}, {7.0, static_cast<float>(7.0 - twoPi)}, {150.0, 150.f},
      {-150.0, -150.f}, {2e-308, static_cast<float>(2e-308)}, {1.0, 1.f}};
  std::uint64_t timestamp = 100;
  for (const auto& [sent, stored] : headings) {
    // Raised before sending, so that the wait below cannot be met by the previous record.
    ++timestamp;
    ASSERT_TRUE(SendUntil("boom.attitudeOutput", Attitude(timestamp, sent, 0.1f, -0.2f),
                          [&] { return inclinometer.GetLastTimestamp() == timestamp; }, kAttitudeSpec))
        << sent;
    float heading = 0;
    EXPECT_EQ(inclinometer.GetHeading(heading), 3);
    EXPECT_NEAR(heading, stored, 1e-5) << sent;
  }
  float pitch = 0, roll = 0;
  EXPECT_TRUE(inclinometer.GetPitchRoll(pitch, roll));
  EXPECT_FLOAT_EQ(pitch, 0.1f);
  EXPECT_FLOAT_EQ(roll, -0.2f);
  EXPECT_FLOAT_EQ(inclinometer.GetHeadingSigma(), 0.01f);
  EXPECT_FLOAT_EQ(inclinometer.GetPitchSigma(), 0.02f);
  EXPECT_FLOAT_EQ(inclinometer.GetRollSigma(), 0.03f);

  // An invalid pitch is stored all the same; the getter reports it invalid.
  ASSERT_TRUE(SendUntil("boom.attitudeOutput", Attitude(500, 1.0, 0.3f, -0.2f, false),
                        [&] { return inclinometer.GetLastTimestamp() == 500; }));
  EXPECT_FALSE(inclinometer.GetPitchRoll(pitch, roll));
  EXPECT_FLOAT_EQ(pitch, 0.3f);
  // 7 is a marker: for an invalid pitch GetPitch must leave its argument alone, whereas
  // GetPitchRoll above did write the 0.3.
  float validPitch = 7;
  EXPECT_FALSE(inclinometer.GetPitch(validPitch));
  EXPECT_EQ(validPitch, 7);
  // A record older than the last one is stored too: the runtime's records carry no hub clock.
  ASSERT_TRUE(SendUntil("boom.attitudeOutput", Attitude(50, 1.0, 0.4f, -0.2f),
                        [&] { return inclinometer.GetLastTimestamp() == 50; }));
}

// A heading, pitch or roll that is not a number or is infinite is not valid, whatever the
// record's flags say: the getters report it invalid, as for a value marked invalid.
TEST_F(InclinometerTest, ValuesThatAreNoNumberAreInvalid)
{
  Inclinometer inclinometer("boom", manager.get(), 1);
  std::uint64_t timestamp = 1000;
  for (float value : testsupport::kNoNumbers<float>)
    for (int field = 0; field < 3; ++field) {
      SCOPED_TRACE(testing::Message() << "value " << value << " in field " << field);
      ++timestamp;
      // A good record goes first, so each bad value is judged from a valid state and not from what
      // the previous case left behind. Each case uses two timestamps: the first sends 1001 for the
      // good record and 1002 for the bad one.
      ASSERT_TRUE(SendUntil("boom.attitudeOutput", Attitude(timestamp, 1.0, 0.1f, -0.2f),
                            [&] { return inclinometer.GetLastTimestamp() == timestamp; }));
      ++timestamp;
      // The flags keep their valid defaults, so an invalid answer can come only from the value
      // itself. Just one field is bad, and the checks below require the other two to stay valid.
      // For the heading, invalid means that the returned type is 0.
      const auto record = Attitude(timestamp, field == 0 ? value : 1.0, field == 1 ? value : 0.1f,
                                   field == 2 ? value : -0.2f);
      ASSERT_TRUE(SendUntil("boom.attitudeOutput", record,
                            [&] { return inclinometer.GetLastTimestamp() == timestamp; }));
      float heading = 0, pitch = 0, roll = 0;
      EXPECT_EQ(inclinometer.GetHeading(heading) != 0, field != 0);
      EXPECT_EQ(inclinometer.GetPitch(pitch), field != 1);
      EXPECT_EQ(inclinometer.GetRoll(roll), field != 2);
    }
}

TEST_F(InclinometerTest, OnlineChangesFireTheOnlineEvent)
{
  // The component is offline until the observer is attached, so that its coming online is seen
  // however soon the inclinometer's own thread reads its status.
  SetOnline("boom", false);
  Inclinometer inclinometer("boom", manager.get(), 1);
  OnlineCounter counter;
  inclinometer.OnlineEvent().Attach(Observer1<OnlineCounter, bool>(&counter, &OnlineCounter::OnOnline));
  SetOnline("boom", true);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return counter.count.load() == 1; }, mctest::kPatience));
  // The non-zero timestamp makes the reset to 0 on going offline visible.
  ASSERT_TRUE(SendUntil("boom.attitudeOutput", Attitude(77, 1.0, 0.1f, 0.1f),
                        [&] { return inclinometer.GetLastTimestamp() == 77; }));

  SetOnline("boom", false);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return counter.count.load() == 2; }, mctest::kPatience));
  // Read straight after the event without another wait, so the reset must already be done when
  // observers are told.
  EXPECT_EQ(inclinometer.GetLastTimestamp(), 0u);
  EXPECT_FALSE(inclinometer.IsOnline());
  // The attitude stays as it was.
  float pitch = 0, roll = 0;
  inclinometer.GetPitchRoll(pitch, roll);
  EXPECT_FLOAT_EQ(pitch, 0.1f);

  SetOnline("boom", true);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return counter.count.load() == 3; }, mctest::kPatience));
  // Needed before the test ends: counter is declared after the inclinometer and is therefore
  // destroyed first, which would leave the event pointing at a dead observer.
  inclinometer.OnlineEvent().Detach(Observer1<OnlineCounter, bool>(&counter, &OnlineCounter::OnOnline));
  EXPECT_EQ(counter.states, (std::vector<bool>{true, false, true}));
}

TEST_F(InclinometerTest, ConfigurationWritesSaveOnlyWhenAsked)
{
  auto quiet = Quiet();
  ASSERT_TRUE(quiet->GetComponent("boom")->Load());
  Inclinometer inclinometer("boom", quiet.get(), 1);
  // Forgets the requests made while loading, so that a PUT found below can come only from the
  // setters.
  runtime.ClearRequests();
  // The filter level is cut to a whole number, not rounded: 2.9 becomes 2.
  EXPECT_TRUE(inclinometer.SetFilterLevel(2.9f, false));
  EXPECT_EQ(inclinometer.GetFilterLevel(), 2.f);
  EXPECT_TRUE(runtime.RequestsOf("PUT").empty());

  EXPECT_TRUE(inclinometer.SetOrientation(3, true));
  EXPECT_EQ(runtime.ComponentProperties("boom")["orientation"], 3);
  // Saving the orientation also sends the filter level that was set earlier without a save.
  EXPECT_EQ(runtime.ComponentProperties("boom")["filter_level"], 2);

  // The failed save makes the setter return false, yet the new offset stays in the driver. The
  // script is cleared afterwards so that the next save can succeed.
  runtime.Script("PUT", "components/boom/properties", {500, "{}"});
  EXPECT_FALSE(inclinometer.SetPitchOffset(0.75f, true));
  EXPECT_EQ(inclinometer.GetPitchOffset(), 0.75f); // what the driver reports after the write
  runtime.ClearScripts();

  EXPECT_TRUE(inclinometer.SetWeight(std::uint32_t{300}, true));
  EXPECT_EQ(inclinometer.GetWeight(), 300u);
  EXPECT_TRUE(inclinometer.WeightKnown());

  // The combined writes never save and always succeed, even when the driver refuses.
  EXPECT_TRUE(inclinometer.SetSensorConfig(6.5, 1, 0.5, 0.25));
  EXPECT_EQ(inclinometer.GetFilterLevel(), 6.f);
  EXPECT_EQ(inclinometer.GetRollOffset(), 0.25f);
  EXPECT_TRUE(inclinometer.SetSensorConfig(3.0, 2, std::uint16_t{9}));
  EXPECT_EQ(inclinometer.GetWeight(), 9u);
  EXPECT_TRUE(inclinometer.SetOffsets(0.1, 0.2));
}

TEST_F(InclinometerTest, RefusedWritesReturnFalse)
{
  runtime.AddComponent("tilt", "tilt", "ble", {{"attitudeOutput", {"Attitude", false}}});
  ASSERT_TRUE(Described(*manager, "tilt", "tilt"));
  Inclinometer inclinometer("tilt", manager.get(), 1);
  EXPECT_FALSE(inclinometer.SetOrientation(2, true));
  EXPECT_FALSE(inclinometer.SetWeight(std::uint16_t{2}, false));
  EXPECT_TRUE(inclinometer.SetPitchRollOffsets(0.1, 0.2));
  EXPECT_TRUE(inclinometer.SetSensorConfig(1.0, 4));
}

TEST_F(InclinometerTest, ReplacesItsDriverWhenTheComponentChanges)
{
  Inclinometer inclinometer("boom", manager.get(), 1);
  // Waits for the first driver to be in use, so that the change of pitch type from 1 to 2 below
  // really shows a replacement.
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return inclinometer.IsOnline(); }, mctest::kPatience));
  EXPECT_EQ(inclinometer.GetPitchType(), 1);
  runtime.AddComponent("boom", "kelvrun", "canopen", {{"attitudeOutput", {"Attitude", false}}});
  SetOnline("boom", true);
  ASSERT_TRUE(
      testsupport::WaitForNotified([&] { return inclinometer.GetPitchType() == 2; }, mctest::kPatience));
  EXPECT_EQ(inclinometer.GetRollType(), 0);
  // The status refresh does not re-read the configuration; UpdateSensorConfig does.
  // (the one-axis kind has no roll offset).
  EXPECT_TRUE(inclinometer.RollOffsetKnown());
  EXPECT_TRUE(inclinometer.UpdateSensorConfig());
  EXPECT_FALSE(inclinometer.RollOffsetKnown());
  EXPECT_TRUE(inclinometer.FilterLevelKnown());
}
