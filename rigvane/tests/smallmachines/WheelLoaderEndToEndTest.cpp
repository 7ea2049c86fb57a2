// A wheel loader from its machine file with a GNSS simulator, over a plane design: the test hub on
// loopback serves its body, boom and bucket inclinometers, whose attitude frames give boom and
// bucket their angles; the cutting edge lands where the closed form puts it, the loader's cut/fill
// is the plane's height above the edge's point the elevation menu chose, the bucket menu's second
// bucket moves the edge by its own length and width, and the site record a client publishes
// through the site server poses the office's virtual loader's boom, bucket and edge the same way.
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace wheelloader_endtoend_test {

using namespace std::chrono_literals;
using namespace loadertest;

// The hub's inclinometers (UID, node id, type, pitch); on a level body their pitches are the
// boom's and the bucket's angles.
struct HubNode {
  std::uint8_t uid;
  std::uint8_t node;
  const char* type;
  float pitch;
};
constexpr HubNode kBody{21, 31, "acs80", 0.0f}, kBoom{22, 32, "acs80", 0.35f}, kBucketNode{23, 33, "acs80", -0.45f};

// The loader with the machine tests' GNSS simulator as its receiver.
class GuidedLoader : public OwningLoader {
public:
  using OwningLoader::OwningLoader;
  rigvanetest::MachineGPSSimulator* UseSimulator(CGeoPoint start)
  {
    return UseReceiver(
        rigvanetest::MakeSimulator(kBodyName, File(), m_positionEvent, start, nullptr).release());
  }
};

class WheelLoaderEndToEnd : public ::testing::Test {
protected:
  WheelLoaderEndToEnd()
  {
    vendrak::CSensorFactory::Settings quick;
    quick.tickMs = 1;
    quick.dataSelectMs = 10;
    quick.dataIdleMs = 5;
    quick.connectRetryMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
  }
  ~WheelLoaderEndToEnd() override
  {
    loader.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  // The hub lists the three inclinometers, the process's hub factory connects to it, and the
  // loader is made from a file whose records name them by node and whose hub record is the test
  // hub's; it is saved once, so that a menu's choice is saved to that file.
  void Start()
  {
    for (const HubNode& n : {kBody, kBoom, kBucketNode}) {
      hub.SetSensor(vendrak::SensorInfo(n.uid, true, vendrak::kCapAttitude, "incl", n.type, true, n.node));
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
        [&] {
          for (const HubNode& n : {kBody, kBoom, kBucketNode})
            if (!factory.GetInclinometerSensor(n.uid, false))
              return false;
          return true;
        },
        20s));

    XMLWheelLoader record;
    record.DO1Used = true;
    const auto node = [](XMLInclinometer& entry, const HubNode& n) {
      entry.NodeID = n.node;
      entry.Type = CString(n.type);
    };
    node(record.BodySensor, kBody);
    node(record.BoomSensor, kBoom);
    node(record.BucketSensor, kBucketNode);
    record.Buckets = {Bucket(L"Fixed", 1.0, 3.0), Bucket(L"Long", 1.4, 3.6)};
    record.CurrentBucket = L"Fixed";
    LoaderFileSpec spec;
    spec.sensorInput = L"Vendrak";
    spec.record = record;
    spec.antennas = {Antenna(CLoaderBucket::kMainAntenna, 2.0, -1.5, 0.0)};
    auto file = LoaderFile(spec);
    XMLVendrak hubRecord;
    hubRecord.IpAddr = CString(vendraktest::TestHub::Address());
    hubRecord.TcpPort = hub.ControlPort();
    hubRecord.UdpPort = dataPort;
    file->CreateRecord(hubRecord);
    loader = std::make_unique<GuidedLoader>(std::move(file));
    path = CString((folder.Path() / "Loader.mx3").string().c_str());
    ASSERT_TRUE(loader->SaveXML(path, false));
  }

  // One attitude frame of each inclinometer from the hub, and the wait until the sensor the loader
  // linked for its node has taken it.
  void SendAttitudes()
  {
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    ++time;
    for (const HubNode& n : {kBoom, kBucketNode, kBody}) {
      hub.SendData(dataPort, vendraktest::DataFrame(vendrak::kAttitudeDataId, time, n.uid,
                                                    vendraktest::Le().f32(0).f32(n.pitch).f32(0).u32(0x3000).bytes));
      vendrak::CInclinometerSensor* sensor = factory.GetInclinometerSensorByNodeID(n.node);
      ASSERT_NE(sensor, nullptr) << int(n.node);
      ASSERT_TRUE(
          testsupport::WaitForQuickly([&] { return sensor->GetLastTimestamp() == time && sensor->IsOnline(); }, 20s))
          << int(n.node);
    }
  }

  // A position pass at `start` on `bearing`: the body level, the points from the hub's angles.
  void Pass(CGeoPoint start, double bearing)
  {
    CGeoPoint position = start;
    loader->UpdatePosition(position, bearing, 0.0, 0.0, 0.0);
    loader->CalcMainCrossSlope(position);
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::uint64_t time = 0;
  testsupport::TempFolder folder{"wheelloader-endtoend"};
  CString path;
  std::unique_ptr<GuidedLoader> loader;
};

TEST_F(WheelLoaderEndToEnd, HubAnglesPlaceTheEdgeOverThePlaneTheMenuSwitchesBucketsAndTheOfficeLoaderFollows)
{
  Start();
  ASSERT_TRUE(loader);
  std::uint8_t body = 0, boom = 0, bucket = 0, tilt = 0;
  loader->GetTiltSensorIDs(body, boom, bucket, tilt);
  EXPECT_EQ(body, kBody.node);
  EXPECT_EQ(boom, kBoom.node);
  EXPECT_EQ(bucket, kBucketNode.node);
  SendAttitudes();
  ASSERT_TRUE(loader->AllSensorsOnline());

  CGeoPoint start(5000.0, 3000.0, 102.0);
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  rigvanetest::MoveSimulator(*loader->UseSimulator(start), start.Northing(), start.Easting(), start.Elevation());
  const double bearing = 0.4;
  // The design: z = 99 + 0.03 (n - 5000) - 0.02 (e - 3000) about the machine.
  CGeoSurface plane(viewstest::PlaneTIN(4900.0, 2900.0, 5100.0, 3100.0, 98.0, 0.03, -0.02), geosurf_TIN);
  loader->SetElevationSurface(&plane, false);
  const auto planeAt = [](double n, double e) { return 99.0 + 0.03 * (n - 5000.0) - 0.02 * (e - 3000.0); };

  // Closed form on a level body: the pivot 1.5 m ahead of and 2.0 m below the antenna, the 2.0 m
  // boom along its angle, the bucket along its own, turned by the bearing into the grid.
  // `primary`: -1 the left end, 0 the middle, 1 the right end of the edge.
  const auto expectEdge = [&](double length, double width, int primary) {
    Pass(start, bearing);
    EXPECT_EQ(loader->LoaderBoomAngle(), static_cast<double>(kBoom.pitch));
    EXPECT_EQ(loader->LoaderBucketAngle(true), static_cast<double>(kBucketNode.pitch));
    const double b = kBoom.pitch, c = kBucketNode.pitch;
    const double along = 1.5 + 2.0 * std::cos(b) + length * std::cos(c);
    const double elevation = start.Elevation() - 2.0 + 2.0 * std::sin(b) + length * std::sin(c);
    const auto grid = [&](double right) {
      return std::pair{start.Northing() + along * std::cos(bearing) - right * std::sin(bearing),
                       start.Easting() + along * std::sin(bearing) + right * std::cos(bearing)};
    };
    CGeoPoint left, middle, right;
    ASSERT_TRUE(loader->Bucket()->LeftEdge(left, true, false));
    ASSERT_TRUE(loader->Bucket()->MidEdge(middle, true));
    ASSERT_TRUE(loader->Bucket()->RightEdge(right, true, false));
    const struct {
      CGeoPoint& point;
      double across;
    } ends[] = {{left, -width / 2.0}, {middle, 0.0}, {right, width / 2.0}};
    for (const auto& end : ends) {
      SCOPED_TRACE(end.across);
      const auto [n, e] = grid(end.across);
      EXPECT_NEAR(end.point.Northing(), n, 1e-9);
      EXPECT_NEAR(end.point.Easting(), e, 1e-9);
      EXPECT_NEAR(end.point.Elevation(), elevation, 1e-9);
    }
    // The loader's cut/fill: the plane's height above the bucket's primary point, the end or the
    // middle of the edge that the elevation menu chose.
    ASSERT_TRUE(loader->CalcControlData());
    const auto [pn, pe] = grid(primary * width / 2.0);
    EXPECT_NEAR(loader->LeftCutFill(), planeAt(pn, pe) - elevation, 1e-9);
    EXPECT_NEAR(loader->RightCutFill(), planeAt(pn, pe) - elevation, 1e-9);
  };
  std::vector<MenuTree> menus;
  loader->GetControlMenuIDs(500, menus);
  CWnd* dialog = nullptr;
  unsigned result = 0;
  bool save = false;
  const auto choose = [&](unsigned id) {
    ASSERT_TRUE(loader->MenuRequest(id, &dialog, nullptr, 0, result));
    EXPECT_EQ(dialog, nullptr);
    EXPECT_TRUE(loader->EndMenuRequest(id, 1, save));
  };
  {
    SCOPED_TRACE("the first bucket");
    expectEdge(1.0, 3.0, 0);
  }

  // The bucket menu's second bucket (its items start seven past the elevation menu's base), then
  // the elevation menu's left and right ends.
  choose(loader->ElevationMenuBase() + CWheelLoader::kFirstBucketItem + 1);
  EXPECT_EQ(loader->LoaderRecord().CurrentBucket, CString(L"Long"));
  {
    SCOPED_TRACE("the second bucket");
    expectEdge(1.4, 3.6, 0);
  }
  for (int end : {-1, 1}) {
    SCOPED_TRACE(end);
    choose(loader->ElevationMenuBase() + static_cast<unsigned>(end + 1));
    expectEdge(1.4, 3.6, end);
  }

  // The loader's site record reaches the office through the site server.
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), kLoaderName, L"wheel loader", machineLog);
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        return office->GetVeskMachineFromClientId(machineId) != nullptr;
      },
      20s));
  qelv_vesk::VeskMachinePosition sent{};
  loader->UpdateVeskMachineData(sent);
  EXPECT_EQ(sent.northing, start.Northing());
  EXPECT_EQ(sent.machineValues[4], kBoom.pitch);
  EXPECT_EQ(sent.machineValues[5], kBucketNode.pitch);
  EXPECT_EQ(sent.machineValues[6], 0.0f);
  ASSERT_EQ(siteClient->SetPosition(sent), 0);
  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.northing == sent.northing && held.machineValues[5] == sent.machineValues[5];
      },
      20s));

  // The office's virtual loader, made of the machine's file, takes the record: its boom, bucket
  // and roll are the machine's, and so is its cutting edge.
  CXMLMachineFile saved;
  ASSERT_TRUE(saved.ReadFromFile(path));
  std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(kLoaderName, &saved));
  ASSERT_NE(mirror, nullptr);
  auto* officeLoader = dynamic_cast<CWheelLoader*>(mirror->Machine());
  ASSERT_NE(officeLoader, nullptr) << "the office's virtual machine is a wheel loader";
  officeLoader->UpdateFromVeskMachineData(held);
  EXPECT_EQ(officeLoader->LoaderBoomAngle(), static_cast<double>(kBoom.pitch));
  EXPECT_EQ(officeLoader->LoaderBucketAngle(true), static_cast<double>(kBucketNode.pitch));
  EXPECT_EQ(officeLoader->LoaderBucketRoll(), 0.0);
  EXPECT_EQ(officeLoader->LoaderRecord().CurrentBucket, CString(L"Long")) << "the menu's choice was saved";
  CGeoPoint there, here;
  ASSERT_TRUE(loader->Bucket()->MidEdge(there, true));
  ASSERT_NE(officeLoader->Bucket(), nullptr);
  ASSERT_TRUE(officeLoader->Bucket()->MidEdge(here, true));
  EXPECT_NEAR(here.Northing(), there.Northing(), 1e-4);
  EXPECT_NEAR(here.Easting(), there.Easting(), 1e-4);
  EXPECT_NEAR(here.Elevation(), there.Elevation(), 1e-4);
  mirror.reset();
  CMachineFactory::DestroyInstance();
  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
  loader->SetElevationSurface(nullptr, false);
}

} // namespace wheelloader_endtoend_test
