// The heading system's runtime total station: positions from the heading filter (z as it stands
// or negated), valid only with the filter's solution 6, one sound for each change of validity,
// the station's metadata from its own component, its texts, and its operations.
#include "dovrel/mc/DualGPS.h"
#include "dovrel/tests/mc/LPSTestSupport.h"
#include "dovrel/tests/mc/RuntimeGPSTestSupport.h"

#include "platform/audio/AudioSink.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

const std::string kFilterPort = "position_extrapolator.positionOutput";
const std::string kStationMeta = "total_station.metaDataOutput";

class UskrennStation : public gpstest::RuntimeGPSFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent("total_station", "total_station", "tcp", {{"metaDataOutput", {"LpsMeta", false}}});
    runtime.SetDataSpec("LpsMeta", lpstest::kMetaSpec);
    Json::Value online;
    online["online"] = true;
    runtime.SetComponentStatus("total_station", online);
    gpstest::RuntimeGPSFixture::SetUp();
    ASSERT_TRUE(Described(*manager, "total_station", "total_station"));
    auto owned = std::make_unique<platform::audio::RecordingSink>();
    sounds = owned.get();
    previousSink = platform::audio::UseSink(std::move(owned));
  }
  void TearDown() override
  {
    for (auto* station : {&negating, &plain})
      gpstest::CloseAndDelete(*station);
    platform::audio::UseSink(std::move(previousSink));
  }

  std::unique_ptr<mc::CUskrennLPS> Make(bool negateZ)
  {
    auto station = std::make_unique<mc::CUskrennLPS>(L"Implement Left", file, nullptr, negateZ, manager.get());
    mc::UskrennLPSWaits waits;
    waits.RestartPause = 0;
    waits.ConnectPoll = 1;
    station->SetUskrennWaits(waits);
    station->SetStationClock(&stationClock);
    return station;
  }
  // Connects: the station waits for the component and its first metadata record.
  bool Connect(mc::CUskrennLPS& station, const lpstest::Meta& meta = lpstest::Meta())
  {
    station.OpenComms(true);
    return SendUntil(kStationMeta, meta.Bytes(), [&] { return station.CommsConnected() && !station.Connecting(); });
  }
  bool Filter(mc::CUskrennLPS& station, double x, double y, double z, int solution)
  {
    const ULONGLONG time = m_time += 100;
    const auto record = gpstest::Local(x, y, z, solution, time);
    // The station keeps no time of the filter's records: each test's records differ by their
    // northing, and one is taken once the station's position has it.
    return Stream(0, kFilterPort, gpstest::kLocalSpec, record, [&] {
      CGeoPoint position;
      station.GetPosition(position);
      return position.Northing() == x;
    });
  }

  lpstest::PauseRecordingClock stationClock;
  platform::audio::RecordingSink* sounds = nullptr;
  std::unique_ptr<platform::audio::AudioSink> previousSink;
  std::unique_ptr<mc::CUskrennLPS> negating;
  std::unique_ptr<mc::CUskrennLPS> plain;
  ULONGLONG m_time = 1000;
};

TEST_F(UskrennStation, ConnectsOnceTheStationReportedAndRestartsItOnce)
{
  negating = Make(true);
  ASSERT_TRUE(Connect(*negating));
  EXPECT_TRUE(negating->IsSensorOnline());
  EXPECT_TRUE(negating->InfoReceived());
  std::size_t stops = 0;
  for (const auto& request : runtime.RequestsOf("PUT"))
    if (request.target == "components/total_station/state" && request.body.find("Stopped") != std::string::npos)
      ++stops;
  EXPECT_EQ(stops, 1u);
  EXPECT_FALSE(negating->FastPositioningActive());
  // The station's operations go to its own component. The deployment manager's pass may post
  // too (it sets the data streams up again after a refresh that failed, as a loaded machine can
  // make one), so only operation calls count.
  runtime.ClearRequests();
  EXPECT_TRUE(negating->StartTracking());
  std::vector<std::string> calls;
  for (const auto& request : runtime.RequestsOf("POST"))
    if (request.target.find("/call/") != std::string::npos)
      calls.push_back(request.target);
  EXPECT_EQ(calls, std::vector<std::string>{"components/total_station/call/startTracking"});
}

TEST_F(UskrennStation, TheNegateZFlagChoosesTheElevationsSign)
{
  negating = Make(true);
  plain = Make(false);
  ASSERT_TRUE(Connect(*negating));
  ASSERT_TRUE(Connect(*plain));
  ASSERT_TRUE(Filter(*negating, 100.0, 200.0, 12.5, 6));
  ASSERT_TRUE(WaitForNotified([&] {
    CGeoPoint position;
    plain->GetPosition(position);
    return position.Northing() == 100.0;
  }, mctest::kPatience));
  CGeoPoint position;
  negating->GetPosition(position);
  EXPECT_DOUBLE_EQ(position.Elevation(), -12.5);
  plain->GetPosition(position);
  EXPECT_DOUBLE_EQ(position.Elevation(), 12.5);
  EXPECT_DOUBLE_EQ(position.Easting(), 200.0);
}

TEST_F(UskrennStation, OneSoundForEachChangeOfValidity)
{
  negating = Make(true);
  ASSERT_TRUE(Connect(*negating));
  sounds->Clear();
  CString message;
  ASSERT_TRUE(Filter(*negating, 1.0, 1.0, 1.0, 5));
  EXPECT_EQ(sounds->Started().size(), 0u);
  EXPECT_FALSE(negating->PositionDataValid(message, false));
  CString expected;
  expected.LoadString(15710);
  EXPECT_EQ(message, expected);

  ASSERT_TRUE(Filter(*negating, 2.0, 1.0, 1.0, 6));
  ASSERT_TRUE(sounds->WaitForStarted(1, std::chrono::seconds(10)));
  const auto success = sounds->Started()[0].samples;
  ASSERT_TRUE(Filter(*negating, 3.0, 1.0, 1.0, 6));
  EXPECT_EQ(sounds->Started().size(), 1u);
  message.Empty();
  EXPECT_TRUE(negating->PositionDataValid(message, true));

  ASSERT_TRUE(Filter(*negating, 4.0, 1.0, 1.0, 5));
  ASSERT_TRUE(sounds->WaitForStarted(2, std::chrono::seconds(10)));
  EXPECT_NE(sounds->Started()[1].samples, success); // the failure sound
  // An invalid position still reaches the machine.
  CGeoPoint position;
  negating->GetPosition(position);
  EXPECT_DOUBLE_EQ(position.Northing(), 4.0);
}

// A filter position whose coordinate is not a number or is infinite is not valid, whatever its
// solution, and does not reach the machine: the station keeps its last position.
TEST_F(UskrennStation, AFilterPositionThatIsNoNumberIsNotValid)
{
  negating = Make(false);
  ASSERT_TRUE(Connect(*negating));
  double north = 10.0;
  for (double value : testsupport::kNoNumbers<double>)
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(testing::Message() << "value " << value << " on axis " << axis);
      north += 1.0;
      ASSERT_TRUE(Filter(*negating, north, 20.0, 30.0, 6));
      double xyz[3] = {north, 20.0, 30.0};
      xyz[axis] = value;
      const std::uint64_t handled = mctest::HandledDatagrams().load();
      ASSERT_TRUE(SendOnce(kFilterPort, gpstest::Local(xyz[0], xyz[1], xyz[2], 6, m_time += 100)));
      ASSERT_TRUE(HandledAnd(handled, [] { return true; }));
      CGeoPoint position;
      negating->GetPosition(position);
      EXPECT_DOUBLE_EQ(position.Northing(), north);
      EXPECT_DOUBLE_EQ(position.Easting(), 20.0);
      EXPECT_DOUBLE_EQ(position.Elevation(), 30.0);
      CString message;
      EXPECT_FALSE(negating->PositionDataValid(message, false));
    }
}

TEST_F(UskrennStation, TheStationRecordTakesTheFiltersPositionAndItsTexts)
{
  negating = Make(false);
  ASSERT_TRUE(Connect(*negating));
  ASSERT_TRUE(Filter(*negating, 10.0, 20.0, 30.0, 6));
  const struct {
    int tracking;
    int errors;
    const wchar_t* trackingText;
    const wchar_t* errorText;
  } cases[] = {{64, 0x08, L"Wait Prism Gps", L"Batter Low Battery Off "},
               {8, 0x09, L"Unknown", L"Batter Low Battery Off Over Tilt "},
               {1, 0, L"Tracking", L"Good"}};
  for (const auto& c : cases) {
    lpstest::Meta meta;
    meta.tracking = c.tracking;
    meta.errors = c.errors;
    ASSERT_TRUE(SendUntil(kStationMeta, meta.Bytes(), [&] {
      const mc::CLPSPositionData info = negating->InfoRecord();
      return info.trackingStatus == c.tracking && info.errorFlags == c.errors;
    }));
    const mc::CLPSPositionData info = negating->InfoRecord();
    EXPECT_EQ(info.trackingText, c.trackingText);
    EXPECT_EQ(info.errorText, c.errorText);
    EXPECT_FALSE(info.hasData);
    EXPECT_DOUBLE_EQ(info.position[0], 10.0);
    EXPECT_DOUBLE_EQ(info.position[2], 30.0);
    EXPECT_DOUBLE_EQ(info.stationNorthing, 1000.0);
  }
}

TEST_F(UskrennStation, ClosedItTakesNoPositions)
{
  negating = Make(true);
  ASSERT_TRUE(Connect(*negating));
  negating->CloseComms();
  EXPECT_FALSE(negating->CommsConnected());
  sounds->Clear();
  for (int i = 0; i < 10; ++i)
    runtime.SendRecord("orvan", kFilterPort, gpstest::Local(9.0, 9.0, 9.0, 6, 99));
  ASSERT_TRUE(Connect(*negating));
  ASSERT_TRUE(Filter(*negating, 5.0, 5.0, 5.0, 6));
  EXPECT_TRUE(sounds->WaitForStarted(1, std::chrono::seconds(10)));
}

} // namespace
