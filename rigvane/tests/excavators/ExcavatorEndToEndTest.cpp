// An excavator from its machine file with a GNSS simulator, over a plane design: the test hub on
// loopback serves its body, boom, stick and bucket inclinometers, whose attitude frames give the
// arm its angles; the cutting edge lands where the closed form of the arm puts it, the machine's
// own cut/fill at both edges is the closed form's height of the plane above them, and the site
// record a machine client publishes through the site server poses the office's virtual
// excavator's arm the same way.
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The hub's inclinometers of the arm (UID, node id, type, pitch); on a level body their pitches are
// the arm angles.
struct ArmNode {
  std::uint8_t uid;
  std::uint8_t node;
  const char* type;
  float pitch;
};
// Body level; boom 0.4 rad up, stick 0.8 rad down, bucket (pivot to edge) 1.6 rad down.
constexpr ArmNode kArmBody{31, 41, "acs80", 0.0f}, kArmBoom{32, 42, "acs80", 0.4f},
    kArmStick{33, 43, "acs80", -0.8f}, kArmBucket{34, 44, "acs80", -1.6f};

// A plane TIN z = z0 + gn (n - n0) + ge (e - e0) over 200 m about (n0, e0).
CGeoTIN* PlaneTIN(double n0, double e0, double z0, double gn, double ge)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> points;
  for (double dn : {-100.0, 0.0, 100.0})
    for (double de : {-100.0, 0.0, 100.0})
      points.push_back(geo_nee{n0 + dn, e0 + de, z0 + gn * dn + ge * de});
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

// The excavator with its cut/fill pass opened.
class GuidedExcavator : public excavatortest::OpenExcavator {
public:
  using excavatortest::OpenExcavator::OpenExcavator;
  using CExcavator::CalcControlData;
};

class ExcavatorEndToEnd : public ::testing::Test {
protected:
  ExcavatorEndToEnd()
  {
    vendrak::CSensorFactory::Settings quick;
    quick.tickMs = 1;
    quick.dataSelectMs = 10;
    quick.dataIdleMs = 5;
    quick.connectRetryMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
  }
  ~ExcavatorEndToEnd() override
  {
    machine.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

  // The hub lists the four inclinometers, the process's hub factory connects to it, and the
  // excavator is built from a fixture file whose records name the sensors by node id and whose
  // hub record is the test hub's (the machine points the factory at the file's hub: without it
  // the factory would leave the test hub and hear none of its frames).
  void Start()
  {
    for (const ArmNode& n : {kArmBody, kArmBoom, kArmStick, kArmBucket}) {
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
          for (const ArmNode& n : {kArmBody, kArmBoom, kArmStick, kArmBucket})
            if (!factory.GetInclinometerSensor(n.uid, false))
              return false;
          return true;
        },
        20s));

    XMLExcavator record;
    record.BoomLength = 5.0;
    record.StickLength = 3.0;
    const auto node = [](XMLInclinometer& entry, const ArmNode& n) {
      entry.NodeID = n.node;
      entry.Type = CString(n.type);
      entry.Orientation = 1;
    };
    node(record.BodySensor, kArmBody);
    node(record.BoomSensor, kArmBoom);
    node(record.StickSensor, kArmStick);
    node(record.BucketSensor, kArmBucket);
    record.Attachments = {excavatortest::NamedAttachment(L"Ditch", 0, 1.2, 1.0)};
    record.CurrentBucket = L"Ditch";
    excavatortest::ExcavatorFileSpec spec;
    spec.header.CurrentSensorInput = L"Vendrak";
    spec.excavator = &record;
    file = excavatortest::ExcavatorFile(spec);
    XMLVendrak hubRecord;
    hubRecord.IpAddr = CString(vendraktest::TestHub::Address());
    hubRecord.TcpPort = hub.ControlPort();
    hubRecord.UdpPort = dataPort;
    file->CreateRecord(hubRecord);
    machine = std::make_unique<GuidedExcavator>(L"Digger", *file);
    machine->UpdateParametersFromXML(*file);
  }

  // One attitude frame of each arm sensor from the hub, and the wait until the sensor the
  // machine linked for its node has taken it; the body's comes last (it wakes the machine's
  // event thread, whose pass then finds the arm's frames in).
  void SendArmAttitudes()
  {
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    ++time;
    for (const ArmNode& n : {kArmBoom, kArmStick, kArmBucket, kArmBody}) {
      hub.SendData(dataPort, vendraktest::DataFrame(vendrak::kAttitudeDataId, time, n.uid,
                                                    vendraktest::Le().f32(0).f32(n.pitch).f32(0).u32(0x3000).bytes));
      vendrak::CInclinometerSensor* sensor = factory.GetInclinometerSensorByNodeID(n.node);
      ASSERT_NE(sensor, nullptr) << int(n.node);
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sensor->GetLastTimestamp() == time && sensor->IsOnline(); }, 20s))
          << int(n.node);
    }
  }

  // The office program meets the excavator as a virtual machine: the site record it holds poses
  // the virtual excavator's arm as the machine's.
  void ExpectTheOfficesExcavatorPosedByTheRecord(const qelv_vesk::VeskMachinePosition& held)
  {
    std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Digger", file.get()));
    ASSERT_NE(mirror, nullptr);
    auto* officeExcavator = dynamic_cast<CExcavator*>(mirror->Machine());
    ASSERT_NE(officeExcavator, nullptr);
    officeExcavator->UpdateFromVeskMachineData(held);
    EXPECT_EQ(officeExcavator->ExcavatorBoomAngle(), static_cast<double>(kArmBoom.pitch));
    EXPECT_EQ(officeExcavator->ExcavatorStickAngle(), static_cast<double>(kArmStick.pitch));
    EXPECT_EQ(officeExcavator->ExcavatorAttachmentAngle(), static_cast<double>(kArmBucket.pitch));
    for (CExcavator::ExcavatorPoint point :
         {CExcavator::StickPivotPoint, CExcavator::BucketPivotPoint, CExcavator::MidEdgePoint}) {
      CGeoPoint there = machine->ReferencePoint(point);
      CGeoPoint here = officeExcavator->ReferencePoint(point);
      EXPECT_NEAR(here.Northing(), there.Northing(), 1e-6) << point;
      EXPECT_NEAR(here.Easting(), there.Easting(), 1e-6) << point;
      EXPECT_NEAR(here.Elevation(), there.Elevation(), 1e-6) << point;
    }
  }

  // The office's copy of the machine client's site record once `ready` holds for it.
  static bool HeldRecord(qelv_vesk::CVesk& office, std::uint32_t machineId, qelv_vesk::VeskMachinePosition& held,
                         const std::function<bool(const qelv_vesk::VeskMachinePosition&)>& ready)
  {
    return testsupport::WaitFor(
        [&] {
          qelv_vesk::CVeskListsLock lock(&office);
          qelv_vesk::CVeskClient* client = office.GetVeskMachineFromClientId(machineId);
          if (!client)
            return false;
          client->GetPosition(&held);
          return ready(held);
        },
        20s);
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::uint64_t time = 0;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<GuidedExcavator> machine;
};

TEST_F(ExcavatorEndToEnd, ArmAnglesPlaceTheEdgeOverThePlaneAndTheSiteRecordPosesTheOfficesExcavator)
{
  Start();
  ASSERT_TRUE(machine);
  // The machine linked the hub's sensors by their node ids.
  unsigned long ids[6] = {};
  bool flag = true;
  machine->GetTiltSensorIDs(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], flag);
  EXPECT_EQ(ids[0], kArmBody.node);
  EXPECT_EQ(ids[1], kArmBoom.node);
  EXPECT_EQ(ids[2], kArmStick.node);
  EXPECT_EQ(ids[3], kArmBucket.node);
  SendArmAttitudes();
  CGeoPoint start(5000.0, 3000.0, 102.0);
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  rigvanetest::MoveSimulator(*machine->UseSimulator(*file, start), start.Northing(), start.Easting(),
                             start.Elevation());
  const double bearing = 0.3;
  machine->SetBearing(bearing);
  CGeoPoint position = start;
  machine->CalcMainCrossSlope(position);
  // A position pass: the body level at the antenna on the bearing, the attachment with it.
  machine->UpdatePosition(position, bearing, 0.0, 0.0, 0.0);

  // The arm's angles are the hub sensors' pitches (level body: no roll compensation), in single precision.
  EXPECT_EQ(machine->ExcavatorBoomAngle(), static_cast<double>(kArmBoom.pitch));
  EXPECT_EQ(machine->ExcavatorStickAngle(), static_cast<double>(kArmStick.pitch));
  EXPECT_EQ(machine->ExcavatorAttachmentAngle(), static_cast<double>(kArmBucket.pitch));
  ASSERT_TRUE(machine->POIsValid());

  // Closed form: pivot (1, 2, -1) from the antenna (the default offsets), then boom, stick and
  // bucket along their angles, turned by the bearing into grid.
  const double b = kArmBoom.pitch, s = kArmStick.pitch, a = kArmBucket.pitch;
  const double along = 1.0 + 5.0 * std::cos(b) + 3.0 * std::cos(s) + 1.2 * std::cos(a);
  const double up = -1.0 + 5.0 * std::sin(b) + 3.0 * std::sin(s) + 1.2 * std::sin(a);
  const double right = 2.0;
  const double north = start.Northing() + along * std::cos(bearing) - right * std::sin(bearing);
  const double east = start.Easting() + along * std::sin(bearing) + right * std::cos(bearing);
  const double elevation = start.Elevation() + up;
  CGeoPoint edge = excavatortest::ToGrid(*machine, machine->ReferencePoint(CExcavator::MidEdgePoint));
  EXPECT_NEAR(edge.Northing(), north, 1e-9);
  EXPECT_NEAR(edge.Easting(), east, 1e-9);
  EXPECT_NEAR(edge.Elevation(), elevation, 1e-9);

  // Over the plane z = 100 + 0.02 (n - 5000) - 0.01 (e - 3000) as the machine's design, the
  // design under the edge and the edge's height above it are the closed form's.
  CGeoSurface plane(PlaneTIN(5000.0, 3000.0, 100.0, 0.02, -0.01), geosurf_TIN);
  machine->SetElevationSurface(&plane, false);
  CGeoSurfaceIterator* design = machine->PrimaryElevationIterator();
  ASSERT_NE(design, nullptr);
  const double planeAtEdge = 100.0 + 0.02 * (north - 5000.0) - 0.01 * (east - 3000.0);
  CGeoPoint onDesign;
  double alongSlope = GEO_UNSET, acrossSlope = GEO_UNSET;
  design->Intersection(edge, bearing, onDesign, alongSlope, acrossSlope);
  ASSERT_TRUE(onDesign.Ok3DGrid());
  EXPECT_NEAR(onDesign.Elevation(), planeAtEdge, 1e-9);
  // The cut/fill at the edge: its height above the machine's design there.
  EXPECT_NEAR(edge.Elevation() - onDesign.Elevation(), elevation - planeAtEdge, 1e-9);

  // The machine's own cut/fill at the bucket's two edges (half the 1.0 m width either side of the
  // middle, across the machine): the plane's height above each edge, vertically.
  ASSERT_TRUE(machine->CalcControlData());
  const auto planeAboveEdge = [&](double across) {
    const double n = start.Northing() + along * std::cos(bearing) - across * std::sin(bearing);
    const double e = start.Easting() + along * std::sin(bearing) + across * std::cos(bearing);
    return 100.0 + 0.02 * (n - 5000.0) - 0.01 * (e - 3000.0) - elevation;
  };
  EXPECT_NEAR(machine->LeftCutFill(), planeAboveEdge(right - 0.5), 1e-9);
  EXPECT_NEAR(machine->RightCutFill(), planeAboveEdge(right + 0.5), 1e-9);
  EXPECT_NE(machine->LeftCutFill(), machine->RightCutFill()) << "the plane falls across the bucket";

  // The machine client publishes its site record; the office's client holds it.
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Digger", L"excavator", machineLog);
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
  machine->UpdateVeskMachineData(sent);
  EXPECT_EQ(sent.northing, start.Northing()) << "the receiver's position";
  EXPECT_EQ(sent.easting, start.Easting());
  EXPECT_EQ(sent.elevation, start.Elevation());
  EXPECT_EQ(sent.machineValues[4], kArmBoom.pitch);
  EXPECT_EQ(sent.machineValues[6], kArmStick.pitch);
  EXPECT_EQ(sent.machineValues[7], kArmBucket.pitch);
  ASSERT_EQ(siteClient->SetPosition(sent), 0);
  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(HeldRecord(*office, machineId, held, [&](const qelv_vesk::VeskMachinePosition& r) {
    return r.northing == sent.northing && r.machineValues[7] == sent.machineValues[7];
  }));
  ExpectTheOfficesExcavatorPosedByTheRecord(held);
  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
  machine->SetElevationSurface(nullptr, false);
}

} // namespace

namespace {

// The machine's own path to the site: the hub's body frame wakes the event thread, whose pass
// takes the arm's angles from the hub sensors and sends the site record through the machine-side
// site client; the office's copy poses its virtual excavator as the machine stands.
TEST_F(ExcavatorEndToEnd, TheEventThreadPublishesTheHubPoseThroughTheSiteClient)
{
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12); // positions go straight to the server (no data logger)
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-digger");
  CSiteMachineClient* siteClient = CSiteMachineClient::Instance();
  ASSERT_NE(siteClient, nullptr);
  struct DropClient {
    ~DropClient() { CSiteMachineClient::DestroyInstance(); }
  } dropClient;
  vesk_test::NotificationLog machineLog, officeLog;
  siteClient->RegisterInterest(&machineLog);
  siteClient->Connect(L"Digger", L"excavator", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_NE(machineId, 0u);

  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  Start();
  ASSERT_TRUE(machine);
  CGeoPoint start(5000.0, 3000.0, 102.0);
  rigvanetest::MachineGPSSimulator* simulator = machine->UseSimulator(*file, start);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  machine->SetEventTiming(timing);
  machine->OpenComms();
  ASSERT_TRUE(machine->EventThreadRunning());
  // The thread ends before the site client goes (its passes send through it).
  struct StopThread {
    CExcavator& machine;
    ~StopThread() { machine.ShutDownEventThread(false); }
  } stopThread{*machine};
  SendArmAttitudes();
  // A position of the receiver: its pass carries the arm's angles and the antenna's position.
  rigvanetest::MoveSimulator(*simulator, start.Northing(), start.Easting(), start.Elevation());

  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(HeldRecord(*office, machineId, held, [&](const qelv_vesk::VeskMachinePosition& r) {
    return r.clientId == machineId && r.northing == start.Northing() && r.machineValues[4] == kArmBoom.pitch &&
           r.machineValues[6] == kArmStick.pitch && r.machineValues[7] == kArmBucket.pitch;
  })) << "the event thread's record never reached the office: " << held.clientId << " " << held.northing << " "
      << held.machineValues[4] << " " << held.machineValues[6] << " " << held.machineValues[7];
  machine->ShutDownEventThread(false);
  EXPECT_EQ(held.easting, start.Easting());
  EXPECT_EQ(held.elevation, start.Elevation());
  ExpectTheOfficesExcavatorPosedByTheRecord(held);
  siteClient->LoseInterest(&machineLog);
  office->DisconnectFromServer();
}

} // namespace
