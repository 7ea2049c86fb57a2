// The drill's sensors: the body attitude and the arm angles from tilt sensors of each pitch type
// (roll-compensated or as they are, and never compensated for the "Atlas Copco" control type),
// a sensor that fails or goes offline keeping its angle, the rod's extension, which sensors the
// set needs online, and the hub on loopback linking them by node.
#include "dovrel/implement/DrillHead.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/DistanceSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "rigvane/tests/drills/DrillTestSupport.h"
#include "rigvane/tests/support/FakeHubSensors.h"
#include "rigvane/tests/support/HubFixture.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

namespace drill_sensors_test {

using drilltest::DrillFromRecord;
using drilltest::NamedHead;
using drilltest::OpenDrill;
using namespace std::chrono_literals;

constexpr double kTolerance = 1e-6; // the sensors report single precision

using FakeTilt = rigvanetest::FakeTiltSensor;
using FakeDistance = rigvanetest::FakeDistanceSensor;

XMLDrill RigRecord(WORD headFlags)
{
  XMLDrill record;
  record.BoomLength = 4.0;
  record.SecondaryBoomLength = 2.0;
  record.Flags = CDrillMachine::kSecondaryBoomFlag;
  record.BoomSensorPitchOffset = 0.02;
  record.SecondaryBoomSensorPitchOffset = -0.03;
  record.BodySensorPitchOffset = 0.01;
  record.BodySensorRollOffset = -0.02;
  record.HeadSensorPitchOffset = 0.1;
  record.Heads = {NamedHead(L"Feeder", headFlags)};
  record.Heads[0].ExtendingOffset = 0.25;
  record.CurrentHead = L"Feeder";
  return record;
}

} // namespace drill_sensors_test

using namespace drill_sensors_test;

TEST(DrillSensors, TheArmAnglesByPitchTypeAndControlType)
{
  struct Case {
    const char* what;
    vendrak::CAttitudeSensor::SlopeType pitchType;
    const wchar_t* controlType;
    bool compensated;
  };
  const Case cases[] = {
      {"pitch type 1", vendrak::CAttitudeSensor::SlopeOne, L"None", true},
      {"pitch type 2", vendrak::CAttitudeSensor::SlopeTwo, L"None", false},
      {"pitch type 1 on the Atlas Copco box", vendrak::CAttitudeSensor::SlopeOne, L"Atlas Copco", false},
  };
  const float boomPitch = 0.6f, boomRoll = 0.2f, secondaryPitch = -1.0f, headPitch = -1.4f, headRoll = 0.15f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLMachine header;
    header.CurrentControlType = c.controlType;
    const auto drill = DrillFromRecord(RigRecord(0), header);
    FakeTilt body, boom("acs80", c.pitchType), secondary("acs80", c.pitchType), head;
    body.Set(0.05f, 0.04f);
    boom.Set(boomPitch, boomRoll);
    secondary.Set(secondaryPitch, boomRoll);
    head.Set(headPitch, headRoll);
    drill->UpdateArmAngles(0.0, 0.0, 0.0, 0.33);
    drill->Link(&body, &boom, &secondary, &head, nullptr);
    CGeoPoint at(100.0, 200.0, 10.0);
    drill->CalcMainCrossSlope(at);

    EXPECT_NEAR(drill->BodyPitch(), 0.05 + 0.01, kTolerance);
    EXPECT_NEAR(drill->BodyRoll(), -(0.04 - 0.02), kTolerance);
    const auto expected = [&](float p, double offset) {
      return c.compensated ? CDrillMachine::RollCompensatedSensorPitch(p, boomRoll, offset, 0.0)
                           : CDrillMachine::NormaliseSensorAngle(p + offset);
    };
    EXPECT_NEAR(drill->DrillBoomAngle(), expected(boomPitch, 0.02), kTolerance);
    EXPECT_NEAR(drill->DrillSecondaryBoomAngle(), expected(secondaryPitch, -0.03), kTolerance);
    // A head that does not tilt: the drill record's head offsets, whatever the pitch type; its
    // roll stays as it was.
    EXPECT_NEAR(drill->DrillHeadAngle(true),
                CDrillMachine::RollCompensatedSensorPitch(headPitch, headRoll, 0.1, 0.0), kTolerance);
    EXPECT_EQ(drill->DrillHeadRoll(), 0.33);
    EXPECT_TRUE(drill->SensorsOnline());

    // Offline, or a reading that is no number: the angles stay.
    const CDrillMachine::ArmAngles before = drill->Angles();
    boom.Set(-0.5f, 0.0f, false);
    secondary.Set(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    head.Set(0.9f, 0.0f, false);
    drill->CalcMainCrossSlope(at);
    const CDrillMachine::ArmAngles after = drill->Angles();
    EXPECT_EQ(after.boom, before.boom);
    EXPECT_EQ(after.secondaryBoom, before.secondaryBoom);
    EXPECT_EQ(after.head, before.head);
    EXPECT_FALSE(drill->SensorsOnline());
    drill->Link(nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

TEST(DrillSensors, ABoomRollThatIsNoNumberKeepsTheBoomAngle)
{
  // A valid pitch beside a roll that is no number (a damaged frame): the roll-compensated
  // angle would be no number too, so the reading is none and the boom keeps its angle.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const float roll : {nan, inf, -inf}) {
    SCOPED_TRACE(roll);
    const auto drill = DrillFromRecord(RigRecord(0));
    FakeTilt body, boom("acs80", vendrak::CAttitudeSensor::SlopeOne),
        secondary("acs80", vendrak::CAttitudeSensor::SlopeOne), head;
    body.Set(0.0f, 0.0f);
    boom.Set(0.6f, 0.2f);
    secondary.Set(-1.0f, 0.2f);
    head.Set(-1.4f, 0.0f);
    drill->Link(&body, &boom, &secondary, &head, nullptr);
    CGeoPoint at(100.0, 200.0, 10.0);
    drill->CalcMainCrossSlope(at);
    const CDrillMachine::ArmAngles before = drill->Angles();
    ASSERT_TRUE(std::isfinite(before.boom));

    boom.Set(0.3f, roll);
    secondary.Set(-0.5f, roll);
    drill->CalcMainCrossSlope(at);
    const CDrillMachine::ArmAngles after = drill->Angles();
    EXPECT_EQ(after.boom, before.boom);
    EXPECT_EQ(after.secondaryBoom, before.secondaryBoom);
    EXPECT_TRUE(std::isfinite(drill->Point(CDrillMachine::kDrillTip).Elevation()));
    drill->Link(nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

TEST(DrillSensors, TheRodsExtension)
{
  struct Case {
    const char* what;
    WORD headFlags;
    bool linked, online;
    double expectedE;
    double reading = 1.5;
  };
  // The sensor reads 1.5 unless a case says otherwise; the head's extending offset is 0.25. A
  // reading that is no number (a damaged frame) is no reading, as an offline sensor's.
  const Case cases[] = {
      {"extending, online", CDrillMachine::kExtendingHeadFlag, true, true, 1.75},
      {"extending, counted the other way",
       CDrillMachine::kExtendingHeadFlag | CDrillMachine::kReversedExtensionFlag, true, true, -1.75},
      {"extending, offline", CDrillMachine::kExtendingHeadFlag, true, false, 0.0},
      {"extending, no sensor", CDrillMachine::kExtendingHeadFlag, false, false, 0.0},
      {"not extending", 0, true, true, 0.0},
      {"extending, a reading that is no number", CDrillMachine::kExtendingHeadFlag, true, true, 0.0,
       std::numeric_limits<double>::quiet_NaN()},
      {"extending, an infinite reading", CDrillMachine::kExtendingHeadFlag, true, true, 0.0,
       std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto drill = DrillFromRecord(RigRecord(c.headFlags));
    FakeDistance extension;
    extension.Set(c.reading, c.online);
    drill->Link(nullptr, nullptr, nullptr, nullptr, c.linked ? &extension : nullptr);
    drill->UpdateArmAngles(0.0, 0.0, 0.0, 0.0);
    drill->ComputePoints();
    // Boom and secondary boom level: the head pivot 6 m ahead, the tip 2.5 + e below it and the
    // top of frame 5.0 - e above it.
    CGeoPoint tip = drill->Point(CDrillMachine::kDrillTip);
    CGeoPoint top = drill->Point(CDrillMachine::kHeadTopOfFrame);
    EXPECT_NEAR(tip.Elevation(), -(2.5 + c.expectedE), 1e-12);
    EXPECT_NEAR(top.Elevation(), 5.0 - c.expectedE, 1e-12);
    drill->Link(nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

TEST(DrillSensors, WhichSensorsTheSetNeedsOnline)
{
  struct Case {
    const char* what;
    DWORD secondaryNode;
    bool secondaryOnline, extensionLinked, extensionOnline, expected;
  };
  const Case cases[] = {
      {"secondary boom not configured (node 0)", 0, false, false, false, true},
      {"secondary boom not configured (node -1)", 4294967295u, false, false, false, true},
      {"secondary boom configured, offline", 23, false, false, false, false},
      {"secondary boom configured, online", 23, true, false, false, true},
      {"extension offline", 0, false, true, false, false},
      {"extension online", 0, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLDrill record = RigRecord(0);
    record.SecondaryBoomSensor.NodeID = c.secondaryNode;
    const auto drill = DrillFromRecord(record);
    FakeTilt body, boom, secondary, head;
    body.Set(0.0f, 0.0f);
    boom.Set(0.0f, 0.0f);
    head.Set(0.0f, 0.0f);
    secondary.Set(0.0f, 0.0f, c.secondaryOnline);
    FakeDistance extension;
    extension.Set(0.0, c.extensionOnline);
    drill->Link(&body, &boom, c.secondaryOnline ? &secondary : nullptr, &head,
                c.extensionLinked ? &extension : nullptr);
    EXPECT_EQ(drill->SensorsOnline(), c.expected);
    // Without the head sensor the set is never whole.
    drill->Link(&body, &boom, &secondary, nullptr, nullptr);
    EXPECT_FALSE(drill->SensorsOnline());
    drill->Link(nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

// ---- The hub on loopback ----

namespace drill_sensors_test {

struct HubNode {
  std::uint8_t uid;
  std::uint8_t node;
};
constexpr HubNode kBody{11, 21}, kBoom{12, 22}, kSecondary{13, 23}, kHead{14, 24};
constexpr std::chrono::seconds kHubPatience{20};

class DrillOnTheHub : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const HubNode& n : {kBody, kBoom, kSecondary, kHead}) {
      hub.SetSensor(vendrak::SensorInfo(n.uid, true, vendrak::kCapAttitude, "incl", "acs80", true, n.node));
      vendrak::InclinometerConfig config;
      config.nodeId = n.node;
      hub.SetInclinometerConfig(n.uid, config);
    }
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    dataPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(vendraktest::RefreshSensorList(factory, kHubPatience));
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return factory.GetInclinometerSensorByNodeID(kHead.node) != nullptr; }, kHubPatience));
  }
  // A drill read from its record under `header`, its file naming the test's hub: reading a file
  // without the hub's record would point the factory at the default hub, dropping the link to this
  // one (an exchange on the dropped link waits out its reply time).
  std::unique_ptr<OpenDrill> DrillOnThisHub(const XMLDrill& record, const XMLMachine& header)
  {
    drilltest::DrillFileSpec contents;
    contents.header = header;
    contents.drill = &record;
    auto file = drilltest::DrillFile(contents);
    file->CreateRecord(rigvanetest::TestHubLink(hub, dataPort));
    return OpenDrill::FromFile(*file);
  }
  void TearDown() override
  {
    drill.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  std::atomic<std::int64_t> now{1000};
  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::unique_ptr<OpenDrill> drill;
};

} // namespace drill_sensors_test

TEST_F(DrillOnTheHub, TheRecordsLinkTheSensorsByNode)
{
  XMLDrill record = RigRecord(CDrillMachine::kExtendingHeadFlag);
  record.BodySensor.NodeID = kBody.node;
  record.BoomSensor.NodeID = kBoom.node;
  record.SecondaryBoomSensor.NodeID = kSecondary.node;
  record.Heads[0].TiltSensor.NodeID = kHead.node;
  record.Heads[0].DistanceSensor.NodeID = 25;
  XMLMachine header;
  header.CurrentSensorInput = L"Vendrak";
  vendrak::CSensorFactory::Instance().Enable2DMode(true, true);
  drill = DrillOnThisHub(record, header);

  vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
  EXPECT_EQ(drill->BodySensor(), factory.GetInclinometerSensorByNodeID(kBody.node));
  EXPECT_EQ(drill->BoomSensor(), factory.GetInclinometerSensorByNodeID(kBoom.node));
  EXPECT_EQ(drill->SecondaryBoomSensor(), factory.GetInclinometerSensorByNodeID(kSecondary.node));
  EXPECT_EQ(drill->HeadSensor(), factory.GetInclinometerSensorByNodeID(kHead.node));
  ASSERT_NE(drill->BodySensor(), nullptr);
  EXPECT_NE(drill->BodySensor()->GetDataEventHandle(), nullptr) << "the body sensor wakes the event thread";
  ASSERT_NE(drill->ExtensionSensor(), nullptr);
  EXPECT_EQ(drill->ExtensionSensor()->GetNodeID(), 25u);
  EXPECT_FALSE(factory.Is2DMode()) << "the hub works in 3D for the drill";

  // A head without a tilt sensor node and a rig whose sensor input is not the hub link nothing.
  drill.reset();
  record.Heads[0].TiltSensor.NodeID = 4294967295u;
  drill = DrillOnThisHub(record, header);
  EXPECT_EQ(drill->HeadSensor(), nullptr);
  drill.reset();
  drill = DrillFromRecord(record);
  EXPECT_EQ(drill->BodySensor(), nullptr);
  EXPECT_EQ(drill->ExtensionSensor(), nullptr);
}

TEST(DrillSensors, WithoutABodySensorTheBodyFollowsTheDesignBelowTheBoomPivot)
{
  XMLDrill record = RigRecord(0);
  record.MainOffsetAhead = 1.0;
  record.MainOffsetAbove = 0.5;
  record.BoomPivotHeightAboveTracks = 2.0;
  const auto drill = DrillFromRecord(record);
  // z = 10 + 0.1 n - 0.05 e: the design's slopes wherever the rig stands.
  const auto plane = simtest::PlaneTIN(10.0, 0.1, -0.05);
  drill->SetElevationSurface(plane.get(), false);
  CGeoPoint below(-1.0, 0.0, -2.5);
  CGeoPoint hit;
  double along = GEO_UNSET, across = GEO_UNSET;
  drill->PrimaryElevationIterator()->Intersection(below, drill->Bearing(), hit, along, across);
  ASSERT_NE(along, GEO_UNSET);
  ASSERT_NE(across, 0.0);

  CGeoPoint at(0.0, 0.0, 12.0);
  drill->CalcMainCrossSlope(at);
  EXPECT_NEAR(drill->BodyPitch(), along, 1e-12);
  EXPECT_NEAR(drill->BodyRoll(), across, 1e-12);

  // An offline body sensor counts as none; an online one wins over the design.
  FakeTilt body;
  body.Set(0.2f, 0.1f, false);
  drill->Link(&body, nullptr, nullptr, nullptr, nullptr);
  drill->SetBody(0.0, 0.0);
  drill->CalcMainCrossSlope(at);
  EXPECT_NEAR(drill->BodyPitch(), along, 1e-12);
  body.Set(0.2f, 0.1f, true);
  drill->CalcMainCrossSlope(at);
  EXPECT_NEAR(drill->BodyPitch(), 0.2 + record.BodySensorPitchOffset, kTolerance);
  EXPECT_NEAR(drill->BodyRoll(), -(0.1 + record.BodySensorRollOffset), kTolerance);
  drill->Link(nullptr, nullptr, nullptr, nullptr, nullptr);
  drill->SetElevationSurface(nullptr, false);
}
