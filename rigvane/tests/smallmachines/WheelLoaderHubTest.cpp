// A wheel loader on the sensor hub: its body, boom and bucket inclinometers and a tilting
// bucket's tilt sensor are the hub's inclinometers on the nodes its records name, only for the
// hub's sensor input, configured from the records; the hub's sensors are taken out of 2D mode.
// Against the test hub on loopback, with the process's hub factory.
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "rigvane/tests/support/HubFixture.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <vector>

namespace wheelloader_hub_test {

using namespace loadertest;

using rigvanetest::ListedInclinometer;

// The hub's inclinometers: unit id, node, model (an "acs360" is single-axis: roll type 0).
const std::vector<ListedInclinometer> kInclinometers = {
    {9, 3, "acs80"}, {10, 4, "acs360"}, {11, 5, "acs80"}, {12, 6, "do1"}, {13, 7, "acs360"}};

class WheelLoaderOnTheHub : public rigvanetest::HubFixture {
protected:
  void SetUp() override { StartHub(kInclinometers, "loader"); }
  void TearDown() override
  {
    loader.reset();
    HubFixture::TearDown();
  }

  // A loader whose record names the body, boom and bucket nodes and whose current bucket (tilting
  // or not) names the tilt node, with the given sensor input.
  void MakeLoader(const CString& sensorInput, DWORD body, DWORD boom, DWORD bucket, DWORD tilt, bool tilting)
  {
    XMLWheelLoader record;
    record.DO1Used = true;
    record.BodySensor.NodeID = body;
    record.BodySensor.FilterLevel = 7.0;
    record.BodySensor.Orientation = 2;
    record.BoomSensor.NodeID = boom;
    record.BucketSensor.NodeID = bucket;
    XMLWheelLoaderBucket current = Bucket(L"B", 1.0, 2.0, 0.0, tilting ? 1 : 0, 0.3);
    current.TiltSensor.NodeID = tilt;
    record.Buckets = {current};
    record.CurrentBucket = L"B";
    LoaderFileSpec spec;
    spec.sensorInput = sensorInput;
    spec.record = record;
    auto file = LoaderFile(spec);
    // The file's hub is the test's: reading the file keeps the factory's link as it is.
    file->CreateRecord(HubLink());
    loader = std::make_unique<OwningLoader>(std::move(file));
  }
  std::unique_ptr<OwningLoader> loader;
};

TEST_F(WheelLoaderOnTheHub, TheRecordsNodesNameTheSensorsOnlyForTheHubsSensorInput)
{
  struct Case {
    const wchar_t* sensorInput;
    DWORD body, boom, bucket, tilt;
    bool tilting;
    int expectBody, expectBoom, expectBucket, expectTilt; // the node found, -1 for none
  };
  const Case cases[] = {
      {L"Vendrak", 3, 4, 5, 6, true, 3, 4, 5, 6},
      {L"Vendrak", 5, 3, 4, 7, true, 5, 3, 4, 7},
      // The tilt sensor belongs to the current bucket whether or not it tilts.
      {L"Vendrak", 3, 4, 5, 6, false, 3, 4, 5, 6},
      // No node, or none stored yet: no sensor.
      {L"Vendrak", 3, 0, 4294967295u, 0, true, 3, -1, -1, -1},
      {L"None", 3, 4, 5, 6, true, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensorInput).GetString() << " " << c.body << " " << c.boom << " "
                                    << c.bucket << " " << c.tilt);
    MakeLoader(c.sensorInput, c.body, c.boom, c.bucket, c.tilt, c.tilting);
    const auto expected = [&](int node) { return node < 0 ? nullptr : OnNode(static_cast<std::uint8_t>(node)); };
    EXPECT_EQ(loader->BodyInclinometer(), expected(c.expectBody));
    EXPECT_EQ(loader->BoomInclinometer(), expected(c.expectBoom));
    EXPECT_EQ(loader->BucketInclinometer(), expected(c.expectBucket));
    EXPECT_EQ(loader->TiltSensor(), static_cast<vendrak::CAttitudeSensor*>(expected(c.expectTilt)));
    std::uint8_t body = 0, boom = 0, bucket = 0, tilt = 0;
    loader->GetTiltSensorIDs(body, boom, bucket, tilt);
    EXPECT_EQ(body, c.expectBody < 0 ? 0 : c.expectBody);
    EXPECT_EQ(tilt, c.expectTilt < 0 ? 0 : c.expectTilt);
    if (CString(c.sensorInput) == L"Vendrak") {
      EXPECT_FALSE(vendrak::CSensorFactory::Instance().Is2DMode());
      // The record's filter level and orientation reach the body sensor; the hub's offsets are 0.
      if (loader->BodyInclinometer()) {
        EXPECT_FLOAT_EQ(loader->BodyInclinometer()->GetFilterLevel(), 7.0f);
        EXPECT_EQ(loader->BodyInclinometer()->GetOrientation(), 2u);
        EXPECT_FLOAT_EQ(loader->BodyInclinometer()->GetPitchOffset(), 0.0f);
      }
    }
  }
}

TEST_F(WheelLoaderOnTheHub, ANodeTheHubDoesNotListIsAnOfflineSensorOfThatNode)
{
  MakeLoader(L"Vendrak", 8, 4, 5, 6, true);
  ASSERT_NE(loader->BodyInclinometer(), nullptr);
  EXPECT_EQ(loader->BodyInclinometer()->GetNodeID(), 8);
  EXPECT_FALSE(loader->BodyInclinometer()->IsOnline());
  EXPECT_FALSE(loader->AllSensorsOnline());
}

TEST_F(WheelLoaderOnTheHub, TheHubsSlopeTypesAndOnlineStatesReachTheLoader)
{
  MakeLoader(L"Vendrak", 3, 4, 5, 7, true);
  ASSERT_NE(loader->TiltSensor(), nullptr);
  // A single-axis tilt sensor (roll type 0) and a dual-axis body sensor.
  EXPECT_EQ(loader->TiltSensor()->GetRollType(), vendrak::CAttitudeSensor::SlopeNone);
  EXPECT_NE(loader->BodyInclinometer()->GetRollType(), vendrak::CAttitudeSensor::SlopeNone);
  EXPECT_TRUE(loader->AllSensorsOnline());
  // The hub lists the boom sensor offline: so is the loader's.
  hub.SetSensor(vendrak::SensorInfo(10, true, vendrak::kCapAttitude, "loader", "acs360", false, 4));
  ASSERT_TRUE(vendraktest::RefreshSensorList(vendrak::CSensorFactory::Instance(), kPatience));
  ASSERT_TRUE(testsupport::WaitFor([&] { return !loader->BoomInclinometer()->IsOnline(); }, kPatience));
  EXPECT_FALSE(loader->AllSensorsOnline());
}

} // namespace wheelloader_hub_test
