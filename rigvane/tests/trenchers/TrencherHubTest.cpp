// A trencher whose sensor input is the control box's sensor hub, against the test hub on
// loopback with the process's hub factory: its body and its boom get the control box's inertial
// orientation on the bus nodes of their inclinometer records, the body's slopes come from the
// hub's attitude data, and a part whose node the hub does not list stays untrustworthy.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/TambrelOrientation.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

namespace trencher_hub_test {

using namespace trenchertest;

constexpr auto kHubPatience = std::chrono::seconds(30);
constexpr std::uint8_t kBodyUid = 11;
constexpr std::uint8_t kBodyNode = 3; // the layout's body inclinometer; the boom's is node 4

class TrencherOnTheHub : public ::testing::Test {
protected:
  void SetUp() override
  {
    hub.SetSensor(
        vendrak::SensorInfo(kBodyUid, true, vendrak::kCapAttitude, "body", "acs80", true, kBodyNode));
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    dataPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(vendraktest::RefreshSensorList(factory, kHubPatience));
  }
  void TearDown() override
  {
    built.trencher.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }
  void Build(Layout layout)
  {
    layout.sensorInput = L"Vendrak";
    built.trencher.reset(); // it reads its file to the end
    built.file = LayoutFile(layout);
    // The file's hub is the test's: reading the file keeps the factory's link as it is.
    XMLVendrak link;
    link.IpAddr = L"127.0.0.1";
    link.TcpPort = hub.ControlPort();
    link.UdpPort = dataPort;
    built.file->CreateRecord(link);
    built.trencher = std::make_unique<TrencherUnderTest>(L"Trencher One", *built.file);
    built.trencher->UpdateParametersFromXML(*built.file);
  }
  // Sends the body's attitude until the trencher's body slopes are those of this pitch and roll
  // (the roll projected across the body, the pitch corrected for it).
  bool FeedBody(float pitch, float roll)
  {
    const float across = std::cos(pitch) * std::sin(roll);
    const double cross = -std::asin(across);
    const double main = std::asin(std::sin(pitch) / std::cos(std::asin(across)));
    return testsupport::WaitFor(
        [&] {
          hub.SendData(dataPort, vendraktest::DataFrame(
                                     vendrak::kAttitudeDataId, ++timestamp, kBodyUid,
                                     vendraktest::Le().f32(0.5f).f32(pitch).f32(roll).u32(0x3000).bytes));
          double bodyMain = 0, bodyCross = 0, boomMain = 0, boomCross = 0;
          built.trencher->GetAttitude(bodyMain, bodyCross, boomMain, boomCross);
          // The single-precision forms are the orientation source's tests'.
          return std::fabs(bodyMain - main) < 1e-6 && std::fabs(bodyCross - cross) < 1e-6;
        },
        kHubPatience, std::chrono::milliseconds(20));
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::atomic<std::int64_t> now{1000};
  std::uint64_t timestamp = 50;
  Built built;
};

TEST_F(TrencherOnTheHub, BodyAndBoomTakeTheControlBoxOrientationOfTheirOwnNodes)
{
  Build(Mount(L"Body", L"Body"));
  CTrencher& trencher = *built.trencher;
  EXPECT_FALSE(vendrak::CSensorFactory::Instance().Is2DMode());
  auto* body = dynamic_cast<TambrelOrientation*>(trencher.Chain()->GetBodyOrientation());
  auto* boom = dynamic_cast<TambrelOrientation*>(trencher.Chain()->GetBoomOrientation());
  ASSERT_NE(body, nullptr);
  ASSERT_NE(boom, nullptr);
  EXPECT_TRUE(body->IsBody());
  EXPECT_FALSE(boom->IsBody());
  EXPECT_EQ(body->Configuration().NodeID, 3u) << "each reads its own inclinometer record";
  EXPECT_EQ(boom->Configuration().NodeID, 4u);

  // The listed body node delivers; the boom's node is listed by no one and gives nothing.
  ASSERT_TRUE(FeedBody(0.05f, -0.1f));
  EXPECT_TRUE(body->Online());
  EXPECT_FALSE(boom->Online());
  unsigned char bodyNode = 0, boomNode = 0;
  trencher.GetTiltSensorIDs(bodyNode, boomNode);
  EXPECT_EQ(bodyNode, kBodyNode);
  double values[4] = {0, 0, 0, 0};
  trencher.GetAttitude(values[0], values[1], values[2], values[3]);
  EXPECT_NE(values[0], 2e-308);
  EXPECT_NE(values[1], 2e-308);
  EXPECT_FALSE(trencher.BodyOrientationInvalid());
  EXPECT_TRUE(trencher.BoomOrientationInvalid()) << "node 4 is listed by no one";

  // Reading the file again keeps the sources the chain holds.
  trencher.UpdateParametersFromXML(*built.file);
  EXPECT_EQ(trencher.Chain()->GetBodyOrientation(), body);
  EXPECT_EQ(trencher.Chain()->GetBoomOrientation(), boom);
}

TEST_F(TrencherOnTheHub, ABodyAndBoomTrencherTakesTheSourcesItsChainHolds)
{
  // The floating part passes the body's source on to the body and estimates the boom itself.
  Build(Mount(L"Body and Boom", L"Body and Boom"));
  auto* body = dynamic_cast<TambrelOrientation*>(built.trencher->Chain()->GetBodyOrientation());
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->IsBody());
  EXPECT_EQ(dynamic_cast<TambrelOrientation*>(built.trencher->Chain()->GetBoomOrientation()), nullptr);
  // A slide passes no source on: the body goes without, the boom keeps its own.
  Build(Mount(L"Body and Boom", L"Body and Boom", true));
  EXPECT_EQ(built.trencher->Chain()->GetBodyOrientation(), nullptr);
  EXPECT_NE(dynamic_cast<TambrelOrientation*>(built.trencher->Chain()->GetBoomOrientation()), nullptr);
}

// In the office a replayed trencher reaches no hub: its sources are there (the file's kind) but
// offline, and no hub connection is started for them.
TEST(TrencherOffTheHub, AReplayedTrencherStartsNoHubForItsSources)
{
  vendrak::CSensorFactory::DestroyInstance();
  Layout layout = Mount(L"Body", L"Body");
  layout.sensorInput = L"Vendrak";
  auto file = LayoutFile(layout);
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  header.IsVirtual = true;
  ASSERT_TRUE(file->ModifyHeader(header, 0));
  auto trencher = std::make_unique<TrencherUnderTest>(L"Trencher One", *file);
  trencher->UpdateParametersFromXML(*file);
  EXPECT_FALSE(vendrak::CSensorFactory::HasInstance());
  auto* boom = dynamic_cast<TambrelOrientation*>(trencher->Chain()->GetBoomOrientation());
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(boom->HubSensor(), nullptr);
  EXPECT_TRUE(trencher->BoomOrientationInvalid());
  trencher.reset();
  vendrak::CSensorFactory::DestroyInstance();
}

} // namespace trencher_hub_test
