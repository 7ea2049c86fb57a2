// The hub inclinometer's orientation source against the test hub on loopback (TCP control link,
// UDP data): the look-up by bus node and the switch out of two-dimensional mode, the record's
// settings reaching the hub sensor, the change event, and the main and cross slopes worked from
// the hub's pitch and roll in single precision, with the site's gyro flag and without.
#include "dovrel/implement/SarvinOrientation.h"

#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "project/SiteParameters.h"
#include "testsupport/WaitFor.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using testsupport::RepeatUntil;
using testsupport::WaitForQuickly;
using vendrak::CSensorFactory;
using vendrak::SensorInfo;
using vendraktest::DataFrame;
using vendraktest::Le;
using vendraktest::TestHub;

constexpr std::chrono::seconds kPatience{20};
constexpr std::uint8_t kUid = 5;
constexpr std::uint8_t kNode = 7;
// 0x1000 + 0x2000. A frame sent with 0x1000 alone carries a valid pitch and no valid roll.
constexpr std::uint32_t kBothValid = 0x3000; // bit 12 pitch valid, bit 13 roll valid

// The single-precision forms of the source's slopes.
float CrossSlope(float pitch, float roll)
{
  // Float arguments pick the float overloads throughout, and the tests compare the results for
  // equality, so a double here would break them. With pitch 0 and roll 0.2 this gives -0.2: the
  // sign is turned against the roll.
  return -std::asin(std::cos(pitch) * std::sin(roll));
}
float MainSlope(float pitch, float roll)
{
  // With roll 0 the divisor is 1 and the main slope is the pitch itself. At a steep attitude
  // rounding can carry the ratio just past 1, where asin gives NaN and no comparison would hold,
  // hence the clamp on the next line.
  const float ratio = std::sin(pitch) / std::cos(std::asin(std::cos(pitch) * std::sin(roll)));
  return std::asin(std::fmax(-1.0f, std::fmin(1.0f, ratio)));
}

// Attitudes across the range, a steep one among them.
constexpr struct {
  float pitch, roll;
} kAttitudes[] = {{0.1f, 0.2f}, {-0.3f, 0.05f}, {0.0f, -0.4f}, {1.2f, 1.3f}};

class SarvinOrientationTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    hub.SetSensor(SensorInfo(kUid, true, vendrak::kCapAttitude, "incl", "acs80", true, kNode));
    factory = vendraktest::ConnectedFactory(hub, dataPort, now, kPatience);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, kPatience));
    listed = factory->GetInclinometerSensor(kUid, false);
    ASSERT_NE(listed, nullptr);
    record.NodeID = kNode;
    record.Type = L"acs80";
  }
  void TearDown() override
  {
    // The source was built on the factory and refers to its sensor, so it goes first. Dropping the
    // site parameters keeps a gyro flag set in one test from reaching the next.
    source.reset();
    factory.reset();
    CSiteParameters::DestroyInstance();
  }
  void Create(bool full)
  {
    // The fixture owns the instance; a second call in one test replaces the first source. With
    // full false the source is pitch-only.
    source.reset(SarvinOrientation::CreateInstance(*factory, record, full));
    ASSERT_NE(source, nullptr);
  }
  // Sends attitude frames until the hub sensor holds this pitch and roll: one at once and one
  // every 20 ms after it, each looked for after 100 us, backing off (a datagram on the loopback is
  // taken well within a millisecond).
  void Feed(float pitch, float roll, std::uint32_t status = kBothValid)
  {
    // The wait counts only once a frame has gone out, as a sensor that already holds these values
    // would otherwise end it with nothing sent.
    bool sent = false;
    ASSERT_TRUE(RepeatUntil(
        [&] {
          hub.SendData(dataPort, DataFrame(vendrak::kAttitudeDataId, ++timestamp, kUid,
                                           Le().f32(0.5f).f32(pitch).f32(roll).u32(status).bytes));
          sent = true;
        },
        [&] {
          float p = 0, r = 0;
          listed->GetPitchRoll(p, r);
          return sent && p == pitch && r == roll;
        },
        kPatience, std::chrono::milliseconds(20)));
  }
  // Feeds this pitch and roll and expects the slopes worked from them with `rollAdded` added to
  // the roll and `pitchAdded` to the main slope, the cross slope mirrored into its sensor.
  void ExpectSlopesOf(float pitch, float roll, float rollAdded, float pitchAdded)
  {
    Feed(pitch, roll);
    double main = 0, cross = 0;
    ASSERT_TRUE(source->GetMainSlope(main));
    ASSERT_TRUE(source->GetCrossSlope(cross));
    // Widening a float to double is exact, so these comparisons demand every bit. The added roll
    // goes in before the trigonometry, the added pitch after it, as a plain sum on the finished
    // slope.
    EXPECT_EQ(cross, static_cast<double>(CrossSlope(pitch, roll + rollAdded)));
    EXPECT_EQ(main, static_cast<double>(MainSlope(pitch, roll + rollAdded) + pitchAdded));
    double mirrored = 0;
    source->GetCrossSlopeSensor()->GetSlope(mirrored);
    EXPECT_EQ(mirrored, cross) << "mirrored";
  }

  std::atomic<std::int64_t> now{1'700'000'000};
  std::uint64_t timestamp = 100;
  TestHub hub;
  std::uint16_t dataPort = vendraktest::FreeUdpPort();
  std::unique_ptr<CSensorFactory> factory;
  // Found by uid in SetUp and used throughout; the attitude filter test relies on this pointer
  // showing the new type after a second list refresh.
  vendrak::CInclinometerSensor* listed = nullptr;
  XMLInclinometer record;
  std::unique_ptr<OrientationSensor> source;
};

} // namespace

TEST_F(SarvinOrientationTest, ARecordWithoutABusNodeGivesNoSource)
{
  for (DWORD node : {XMLInclinometer{}.NodeID, DWORD{0}}) {
    record.NodeID = node;
    // Set anew in each round, as the creation before it has switched the mode off.
    factory->Enable2DMode(true, true);
    EXPECT_EQ(SarvinOrientation::CreateInstance(*factory, record, true), nullptr) << node;
    EXPECT_FALSE(factory->Is2DMode()) << "switched out of two-dimensional mode all the same";
  }
}

TEST_F(SarvinOrientationTest, CreationSwitchesTheHubOutOfTwoDimensionalModeAndFindsTheListedInclinometer)
{
  factory->Enable2DMode(true, true);
  Create(true);
  EXPECT_FALSE(factory->Is2DMode());
  auto* sarvin = static_cast<SarvinOrientation*>(source.get());
  EXPECT_EQ(sarvin->HubSensor(), listed);
  EXPECT_EQ(source->GetNodeID(), kNode);
  EXPECT_FALSE(sarvin->PitchOnly());
  Feed(0.1f, 0.2f);
  EXPECT_TRUE(source->Online());
}

TEST_F(SarvinOrientationTest, TheRecordsFilterOrientationAndOffsetsReachTheHubSensor)
{
  Create(true);
  record.FilterLevel = 3.5;
  record.Orientation = 2;
  record.PitchOffset = 0.01;
  record.RollOffset = -0.02;
  source->SetupFromXML(record);
  EXPECT_EQ(source->Configuration(), record);
  EXPECT_EQ(listed->GetFilterLevel(), 3.5f);
  EXPECT_EQ(listed->GetOrientation(), 2u);
  EXPECT_EQ(listed->GetPitchOffset(), 0.01f);
  EXPECT_EQ(listed->GetRollOffset(), -0.02f);
  // The hub gets the settings over the link, later than the local sensor shows them, so its copy
  // is waited for.
  ASSERT_TRUE(WaitForQuickly(
      [&] {
        const auto config = hub.InclinometerConfigOf(kUid);
        return config && config->filterLevel == 3.5f && config->orientation == 2 &&
               config->pitchOffset == 0.01f && config->rollOffset == -0.02f;
      },
      kPatience));
  XMLInclinometer built;
  source->BuildXML(built);
  EXPECT_EQ(built, record);
}

TEST_F(SarvinOrientationTest, TheChangeEventGoesToTheHubSensorAndBothSlopeSensors)
{
  Create(true);
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  source->SetChangeEvent(event);
  EXPECT_EQ(listed->GetDataEventHandle(), event);
  EXPECT_EQ(source->GetMainSlopeSensor()->ChangeEvent(), event);
  EXPECT_EQ(source->GetCrossSlopeSensor()->ChangeEvent(), event);
  // Taken back before the handle is closed, so that no sensor is left with a dead handle.
  source->SetChangeEvent(nullptr);
  ::CloseHandle(event);
}

TEST_F(SarvinOrientationTest, SlopesAreWorkedFromPitchAndRollInSinglePrecision)
{
  record.RollOffset = 0.05;
  record.PitchOffset = -0.01;
  record.Orientation = 1;
  Create(true);
  source->SetupFromXML(record);
  // Read back as floats: the record's double 0.05 and the hub sensor's 0.05f differ, and the exact
  // comparison needs the latter.
  const float rollOffset = listed->GetRollOffset(), pitchOffset = listed->GetPitchOffset();
  for (const auto& c : kAttitudes) {
    SCOPED_TRACE(c.pitch);
    ExpectSlopesOf(c.pitch, c.roll, rollOffset, pitchOffset);
  }
  // Pitch valid, roll not. The main slope's formula takes the roll as well, so both slopes are
  // refused.
  Feed(0.1f, 0.2f, 0x1000);
  double slope = 0;
  EXPECT_FALSE(source->GetMainSlope(slope)) << "no valid roll";
  EXPECT_FALSE(source->GetCrossSlope(slope));
}

TEST_F(SarvinOrientationTest, AnAttitudeFilterGivesItsRollAsCorrectedAndItsPitchWithoutTheOffset)
{
  record.RollOffset = 0.05;
  record.PitchOffset = -0.01;
  Create(true);
  source->SetupFromXML(record);
  // The hub now lists the sensor on that node as its attitude filter.
  hub.SetSensor(SensorInfo(kUid, true, vendrak::kCapAttitude, "incl", "AttitudeEKF", true, kNode));
  ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, kPatience));
  ASSERT_EQ(listed->GetType(), "AttitudeEKF");
  ASSERT_NE(listed->GetRollOffset(), 0.0f) << "offsets the filter must leave out";
  ASSERT_NE(listed->GetPitchOffset(), 0.0f);
  for (const auto& c : kAttitudes) {
    SCOPED_TRACE(c.pitch);
    // For the pair 0.1, 0.2 the roll enters as 0.2; the same offsets on the plain inclinometer
    // make it 0.25.
    ExpectSlopesOf(c.pitch, c.roll, 0.0f, 0.0f);
  }
}

TEST_F(SarvinOrientationTest, APitchOnlySourceGivesThePitchWithItsOffsetAndNoCrossSlope)
{
  record.PitchOffset = 0.25;
  Create(false);
  source->SetupFromXML(record);
  // The roll is marked invalid and plays no part. 0.125, 0.25 and their sum 0.375 are exact in
  // binary, so equality is fair.
  Feed(0.125f, 0.5f, 0x1000);
  double main = 0, cross = 0;
  ASSERT_TRUE(source->GetMainSlope(main));
  EXPECT_EQ(main, static_cast<double>(0.125f + 0.25f));
  EXPECT_FALSE(source->GetCrossSlope(cross));
}

TEST_F(SarvinOrientationTest, WithTheGyroFlagThePitchIsMeasuredFromTheVertical)
{
  CSiteParameters::Instance()->SetKelvrunHasGyro();
  const float halfPi = static_cast<float>(std::numbers::pi / 2);
  {
    Create(false);
    Feed(halfPi, 0.0f);
    // Starts at 1 so that a value left untouched would fail. The float quarter turn is off by
    // about 4e-8, inside the 1e-7 allowed.
    double main = 1;
    ASSERT_TRUE(source->GetMainSlope(main));
    EXPECT_NEAR(main, 0.0, 1e-7) << "a pitch of a quarter turn is level";
    Feed(halfPi + 0.125f, 0.0f);
    ASSERT_TRUE(source->GetMainSlope(main));
    EXPECT_NEAR(main, -0.125, 1e-6) << "past the vertical the part falls, it does not turn";
  }
  {
    Create(true);
    Feed(halfPi - 0.2f, 0.1f);
    double main = 0, cross = 0;
    ASSERT_TRUE(source->GetMainSlope(main));
    ASSERT_TRUE(source->GetCrossSlope(cross));
    // About 0.2. The subtraction is done in double and rounded to float once, which the exact
    // comparison depends on.
    const float fromHorizon =
        static_cast<float>(geo_normalised_bearing(std::numbers::pi / 2 - (halfPi - 0.2f)));
    EXPECT_EQ(main, static_cast<double>(MainSlope(fromHorizon, 0.1f)));
    // The cross slope keeps the pitch as measured: cos(1.371) is 0.199 and the result about
    // -0.020. With the turned pitch of 0.2 it would be about -0.098.
    EXPECT_EQ(cross, static_cast<double>(CrossSlope(halfPi - 0.2f, 0.1f))) << "the roll is not turned";
  }
}

TEST(SarvinOrientation, WithoutAHubSensorItIsOfflineAndGivesNothing)
{
  // A null sensor is a permitted state: each query answers with false or 0, and setting the event
  // must not touch the missing sensor.
  SarvinOrientation source(nullptr, true);
  double slope = 0;
  EXPECT_FALSE(source.Online());
  EXPECT_EQ(source.GetNodeID(), 0);
  EXPECT_FALSE(source.GetMainSlope(slope));
  EXPECT_FALSE(source.GetCrossSlope(slope));
  EXPECT_FALSE(source.GetMainSlopeSensor()->SlopeValid());
  source.SetChangeEvent(nullptr);
}
