// The excavator's inclinometers: the test hub on loopback lists the body, boom, stick, bucket and
// tilt inclinometers by node id and the machine links them from its records; the arm angles come
// from the sensors' pitches and rolls (roll-compensated, or as they are for the sensors that give
// an absolute angle).
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "rigvane/tests/support/FakeHubSensors.h"
#include "rigvane/tests/support/HubFixture.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

using excavatortest::ExcavatorFile;
using excavatortest::NamedAttachment;
using excavatortest::OpenExcavator;
using namespace std::chrono_literals;


// The hub's five inclinometers of the arm and the tilt sensor: UID, node id.
struct HubNode {
  std::uint8_t uid;
  std::uint8_t node;
};
constexpr HubNode kBody{11, 21}, kBoom{12, 22}, kStick{13, 23}, kBucket{14, 24}, kTilt{15, 25};

class ExcavatorOnTheHub : public ::testing::Test {
protected:
  ExcavatorOnTheHub()
  {
    vendrak::CSensorFactory::Settings quick;
    quick.tickMs = 1;
    quick.dataSelectMs = 10;
    quick.dataIdleMs = 5;
    quick.connectRetryMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
  }
  ~ExcavatorOnTheHub() override
  {
    machine.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  // Lists the sensors (all of `type`, the body's "acs80"), connects the process's hub factory and
  // builds the excavator on it.
  void Start(const std::string& armType)
  {
    const std::map<std::uint8_t, std::string> types = {
        {kBody.uid, "acs80"}, {kBoom.uid, armType}, {kStick.uid, armType}, {kBucket.uid, armType}, {kTilt.uid, "acs80"}};
    for (const HubNode& n : {kBody, kBoom, kStick, kBucket, kTilt}) {
      hub.SetSensor(vendrak::SensorInfo(n.uid, true, vendrak::kCapAttitude, "incl", types.at(n.uid), true, n.node));
      vendrak::InclinometerConfig config;
      config.nodeId = n.node;
      hub.SetInclinometerConfig(n.uid, config);
    }
    dataPort = vendraktest::FreeUdpPort();
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory.BoundDataPort() == dataPort; }, 20s));
    factory.ForceRefreshSensorList();
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return factory.GetInclinometerSensor(kTilt.uid, false) && factory.GetInclinometerSensor(kBody.uid, false); },
        20s));

    XMLExcavator record;
    const auto node = [&](XMLInclinometer& entry, const HubNode& n) {
      entry.NodeID = n.node;
      entry.Type = CString(types.at(n.uid).c_str());
      entry.Orientation = 1; // a code every type takes
    };
    node(record.BodySensor, kBody);
    node(record.BoomSensor, kBoom);
    node(record.StickSensor, kStick);
    node(record.BucketSensor, kBucket);
    record.StickSensorPitchOffset = 0.05;
    record.BoomSensorPitchOffset = -0.02;
    XMLExcavatorAttachment tilting = NamedAttachment(L"Tilt", CExcavatorAttachment::kTilting | CExcavatorAttachment::kDualAxisTiltSensor);
    node(tilting.TiltSensor, kTilt);
    record.Attachments.push_back(tilting);
    record.CurrentBucket = L"Tilt";
    excavatortest::ExcavatorFileSpec spec;
    spec.header.CurrentSensorInput = L"Vendrak";
    spec.excavator = &record;
    file = ExcavatorFile(spec);
    // The file names the test's hub, so reading it keeps the factory's link to it.
    file->CreateRecord(rigvanetest::TestHubLink(hub, dataPort));
    machine = OpenExcavator::FromFile(*file);
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<OpenExcavator> machine;
};

TEST_F(ExcavatorOnTheHub, RecordsLinkTheHubSensorsByNodeId)
{
  Start("acs80");
  unsigned long ids[6] = {};
  bool flag = true;
  machine->GetTiltSensorIDs(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], flag);
  EXPECT_EQ(ids[0], kBody.node);
  EXPECT_EQ(ids[1], kBoom.node);
  EXPECT_EQ(ids[2], kStick.node);
  EXPECT_EQ(ids[3], kBucket.node);
  EXPECT_EQ(ids[4], 0u) << "no secondary boom sensor";
  EXPECT_EQ(ids[5], kTilt.node);
  EXPECT_FALSE(flag);
  machine->DeleteVendrakSensors();
  machine->GetTiltSensorIDs(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], flag);
  EXPECT_EQ(ids[0] + ids[1] + ids[2] + ids[3], 0u);
}

using FakeInclinometer = rigvanetest::FakeTiltSensor;

// The excavator with its links set to inclinometers of the test.
class LinkedExcavator : public OpenExcavator {
public:
  using OpenExcavator::OpenExcavator;
  void Link(vendrak::CAttitudeSensor* body, vendrak::CAttitudeSensor* boom, vendrak::CAttitudeSensor* stick,
            vendrak::CAttitudeSensor* bucket)
  {
    m_bodyInclinometer = body;
    m_boomInclinometer = boom;
    m_stickInclinometer = stick;
    m_bucketInclinometer = bucket;
  }
};

TEST(ExcavatorArmSensors, AbsoluteAngleSensorsNeverGoThroughTheRollCompensation)
{
  struct Case {
    const char* type;
    bool compensated;
  };
  const float bodyPitch = 0.04f, bodyRoll = 0.3f;
  const float boom = 0.6f, stick = -1.1f, bucket = 2.0f;
  for (const Case& c : {Case{"acs80", true}, Case{"do1", true}, Case{"kelvrun", false}, Case{"acs360", false}}) {
    SCOPED_TRACE(c.type);
    XMLExcavator record;
    record.StickSensorPitchOffset = 0.05;
    record.BoomSensorPitchOffset = -0.02;
    auto file = ExcavatorFile({.excavator = &record});
    LinkedExcavator machine(L"Digger", *file);
    machine.UpdateParametersFromXML(*file);
    FakeInclinometer bodySensor("acs80"), boomSensor(c.type), stickSensor(c.type), bucketSensor(c.type);
    bodySensor.Set(bodyPitch, bodyRoll);
    boomSensor.Set(boom, 0.0f);
    stickSensor.Set(stick, 0.0f);
    bucketSensor.Set(bucket, 0.0f);
    machine.Link(&bodySensor, &boomSensor, &stickSensor, &bucketSensor);
    CGeoPoint position(100.0, 200.0, 10.0);
    machine.CalcMainCrossSlope(position);

    EXPECT_FLOAT_EQ(static_cast<float>(machine.BodyPitch()), bodyPitch);
    EXPECT_FLOAT_EQ(static_cast<float>(machine.BodyRoll()), bodyRoll);
    const auto expected = [&](float pitch, double offset) {
      return c.compensated ? CExcavator::MachineRollCompensatedSensorPitch(0.0, bodyRoll, pitch, offset)
                           : CExcavator::NormaliseSensorAngle(pitch + offset);
    };
    EXPECT_NEAR(machine.ExcavatorBoomAngle(), expected(boom, -0.02), 1e-12);
    EXPECT_NEAR(machine.RawStickAngle(), expected(stick, 0.0), 1e-12);
    EXPECT_NEAR(machine.ExcavatorStickAngle(), expected(stick, 0.05), 1e-12);
    EXPECT_NEAR(machine.ExcavatorAttachmentAngle(), expected(bucket, 0.0), 1e-12);
    EXPECT_TRUE(machine.AllSensorsOnline());

    // A reading that is no number leaves the last angle: no position becomes NaN.
    const double lastStick = machine.ExcavatorStickAngle();
    stickSensor.Set(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    bodySensor.Set(std::numeric_limits<float>::infinity(), bodyRoll);
    machine.CalcMainCrossSlope(position);
    EXPECT_EQ(machine.ExcavatorStickAngle(), lastStick);
    EXPECT_FLOAT_EQ(static_cast<float>(machine.BodyPitch()), bodyPitch);
    for (int point = 0; point < CExcavator::ExcavatorPointCount; ++point) {
      CGeoPoint p = machine.ReferencePoint(static_cast<CExcavator::ExcavatorPoint>(point));
      EXPECT_FALSE(std::isnan(p.Northing()) || std::isnan(p.Easting()) || std::isnan(p.Elevation())) << point;
    }
    stickSensor.Set(stick, 0.0f);
    bodySensor.Set(bodyPitch, bodyRoll);

    // A sensor that goes offline leaves its last angle; the set is no longer whole.
    const double lastBoom = machine.ExcavatorBoomAngle();
    boomSensor.Set(-0.5f, 0.0f, false);
    machine.CalcMainCrossSlope(position);
    EXPECT_EQ(machine.ExcavatorBoomAngle(), lastBoom);
    EXPECT_FALSE(machine.AllSensorsOnline());
    machine.Link(nullptr, nullptr, nullptr, nullptr);
  }
}

} // namespace
