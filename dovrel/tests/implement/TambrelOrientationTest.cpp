// The control box's inertial orientation against the test hub on loopback: it is made for any
// record, takes the hub out of two-dimensional mode, stays offline while the hub lists nothing on
// the record's node, and once the hub lists the node gives the hub inclinometer's main and cross
// slopes and takes the record's settings.
#include "dovrel/implement/TambrelOrientation.h"

#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace tambrel_orientation_test {

using vendraktest::DataFrame;
using vendraktest::Le;

constexpr std::chrono::seconds kPatience{20};
constexpr std::uint8_t kUid = 6;
constexpr std::uint8_t kNode = 3;
constexpr std::uint32_t kBothValid = 0x3000; // bit 12 pitch valid, bit 13 roll valid

class TambrelOrientationTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    factory = vendraktest::ConnectedFactory(hub, dataPort, now, kPatience);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, kPatience));
    record.NodeID = kNode;
    record.Type = L"acs80";
  }
  void TearDown() override
  {
    source.reset();
    factory.reset();
  }
  // The hub lists an inclinometer on the record's node.
  void List()
  {
    hub.SetSensor(vendrak::SensorInfo(kUid, true, vendrak::kCapAttitude, "incl", "acs80", true, kNode));
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, kPatience));
  }
  // Sends attitude frames until the source gives slopes of this pitch and roll: one at once and
  // one every 20 ms after it, each looked for after 100 us, backing off (a datagram on the
  // loopback is taken well within a millisecond).
  bool Feed(float pitch, float roll)
  {
    const double expectedCross = -std::asin(std::cos(pitch) * std::sin(roll));
    bool sent = false;
    return testsupport::RepeatUntil(
        [&] {
          hub.SendData(dataPort, DataFrame(vendrak::kAttitudeDataId, ++timestamp, kUid,
                                           Le().f32(0.5f).f32(pitch).f32(roll).u32(kBothValid).bytes));
          sent = true;
        },
        [&] {
          double cross = 0;
          return sent && source->GetCrossSlope(cross) && std::fabs(cross - expectedCross) < 1e-6;
        },
        kPatience, std::chrono::milliseconds(20));
  }

  std::atomic<std::int64_t> now{1'700'000'000};
  std::uint64_t timestamp = 100;
  vendraktest::TestHub hub;
  std::uint16_t dataPort = vendraktest::FreeUdpPort();
  std::unique_ptr<vendrak::CSensorFactory> factory;
  XMLInclinometer record;
  std::unique_ptr<OrientationSensor> source;
};

TEST_F(TambrelOrientationTest, ARecordWithoutABusNodeGivesAnOfflineSourceWithoutSlopes)
{
  for (const bool body : {true, false}) {
    record.NodeID = XMLInclinometer{}.NodeID;
    factory->Enable2DMode(true, true);
    source.reset(TambrelOrientation::CreateInstance(*factory, record, body));
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(factory->Is2DMode()) << "switched out of two-dimensional mode all the same";
    auto* tambrel = static_cast<TambrelOrientation*>(source.get());
    EXPECT_EQ(tambrel->IsBody(), body);
    EXPECT_EQ(tambrel->HubSensor(), nullptr);
    EXPECT_FALSE(tambrel->PitchOnly());
    EXPECT_FALSE(source->Online());
    EXPECT_EQ(source->GetNodeID(), 0);
    double slope = 0.5;
    EXPECT_FALSE(source->GetMainSlope(slope));
    EXPECT_FALSE(source->GetCrossSlope(slope));
    EXPECT_FALSE(source->GetMainSlopeSensor()->SlopeValid());
  }
}

TEST_F(TambrelOrientationTest, ANodeTheHubListsLaterIsOfflineUntilThenAndThenGivesBothSlopes)
{
  source.reset(TambrelOrientation::CreateInstance(*factory, record, true));
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->Online());
  double slope = 0;
  EXPECT_FALSE(source->GetMainSlope(slope)) << "nothing listed on the node yet";

  List();
  // The node's sensor, made before the hub listed it, takes the listed UID and stays offline until
  // the next list finds it online: the second of the two lists applied.
  EXPECT_TRUE(source->Online());
  const float pitch = 0.1f, roll = 0.2f;
  ASSERT_TRUE(Feed(pitch, roll));
  EXPECT_TRUE(source->Online());
  EXPECT_EQ(source->GetNodeID(), kNode);
  double main = 0, cross = 0;
  ASSERT_TRUE(source->GetMainSlope(main));
  ASSERT_TRUE(source->GetCrossSlope(cross));
  // The roll is projected across the part and the pitch corrected for it, in single precision.
  const float across = std::cos(pitch) * std::sin(roll);
  EXPECT_EQ(cross, static_cast<double>(-std::asin(across)));
  EXPECT_EQ(main, static_cast<double>(std::asin(std::sin(pitch) / std::cos(std::asin(across)))));
}

TEST_F(TambrelOrientationTest, TheRecordsSettingsAndTheChangeEventReachTheHubSensor)
{
  List();
  source.reset(TambrelOrientation::CreateInstance(*factory, record, false));
  auto* tambrel = static_cast<TambrelOrientation*>(source.get());
  ASSERT_NE(tambrel->HubSensor(), nullptr);
  record.FilterLevel = 2.5;
  record.PitchOffset = 0.02;
  record.RollOffset = -0.01;
  source->SetupFromXML(record);
  EXPECT_EQ(tambrel->HubSensor()->GetFilterLevel(), 2.5f);
  EXPECT_EQ(tambrel->HubSensor()->GetPitchOffset(), 0.02f);
  EXPECT_EQ(tambrel->HubSensor()->GetRollOffset(), -0.01f);
  XMLInclinometer built;
  source->BuildXML(built);
  EXPECT_EQ(built, record);
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  source->SetChangeEvent(event);
  EXPECT_EQ(tambrel->HubSensor()->GetDataEventHandle(), event);
  EXPECT_EQ(source->GetMainSlopeSensor()->ChangeEvent(), event);
  source->SetChangeEvent(nullptr);
  ::CloseHandle(event);
}

TEST(TambrelOrientation, AProcessWithoutAHubGetsAnOfflineSourceAndStartsNone)
{
  vendrak::CSensorFactory::DestroyInstance();
  XMLInclinometer record;
  record.NodeID = kNode;
  std::unique_ptr<OrientationSensor> source(TambrelOrientation::CreateInstance(record, true));
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(vendrak::CSensorFactory::HasInstance());
  EXPECT_EQ(static_cast<TambrelOrientation*>(source.get())->HubSensor(), nullptr);
  EXPECT_FALSE(source->Online());
  double slope = 0;
  EXPECT_FALSE(source->GetMainSlope(slope));
}

} // namespace tambrel_orientation_test
