// The elevating scraper's and the rotary mixer's setup from the running program on a private X
// server (Xvfb), driven with
// keys: Equipment > "New machine...", "Elevating Scraper" from the type list, the sensor input (the
// hub, "Vendrak") chosen on its options page with the network receiver as position input, the
// bowl's antenna, the receiver's precisions and radio pages and the light bars, Finish; the
// machine factory makes a CElevatingScraper of the file whose bowl takes its slopes from the
// hub-fed sensors; Edit machine setup... cancelled leaves the file as it was; on the test hub and
// its simulated receiver over a plane TIN the bowl takes the hub's slopes and its cut or fill is
// the plane's height above its middle. The run's control
// box and sensor hub are on loopback, so nothing off this machine is contacted. A rotary mixer goes
// through its receiver's pages and is read back as a rotary mixer with its drum, its boom pivot
// where the main antenna page's point puts it.
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/MixerDrum.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/haul/ElevatingScraper.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/pavers/RotaryMixer.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "testsupport/WaitFor.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const wchar_t* kName = L"Scraper 1";

// How many steps down from the type list's first entry the factory lists `type`; -1 when it
// lists it first or not at all.
int StepsTo(const CString& type, const wchar_t* name)
{
  CXMLMachineFile probe;
  if (!probe.NewDocument())
    return -1;
  std::vector<MachineTypePair> types;
  int index = -1;
  int steps = -1;
  CMachineFactory::Instance()->GetMachineDisplayNames(name, probe, types, index);
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].first == type)
      steps = static_cast<int>(i) - (index < 0 ? 0 : index);
  CMachineFactory::DestroyInstance();
  return steps;
}

class ElevatingScraperSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  void TearDown() override
  {
    MachineWizardOnLoopback::TearDown();
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::DestroyInstance();
  }
  // Keys on the page shown in `page`; the screen once they have changed it.
  xgrab::Picture Changed(const xgrab::Picture& page, const std::string& keys, const char* what)
  {
    Keys(keys);
    const xgrab::Picture changed =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
    if (changed.width > 0)
      Shot(what);
    return changed;
  }
};

// The hub's inclinometer the scraper's bowl reads: its id on the hub and its bus node.
constexpr std::uint8_t kBowlUid = 11;
constexpr DWORD kBowlNode = 4;

// The design under the scraper: z = 100 + 0.02 (north - 4900) - 0.01 (east - 1900).
double DesignAt(double north, double east)
{
  return 100.0 + 0.02 * (north - 4900.0) - 0.01 * (east - 1900.0);
}

// The wizard's scraper on the test hub and its GNSS simulator: the file's inclinometer is the
// hub's (no setup page names one) and the file's hub the test's on loopback. The hub's attitude
// frames are the bowl's slopes; over a plane TIN the bowl's edges lie across at its cross slope
// and its cut or fill is the plane's height above its middle.
void RunOnTheHubAndTheSimulator(CXMLMachineFile& file)
{
  constexpr auto kPatience = std::chrono::seconds(30);
  vendraktest::TestHub hub;
  vendrak::InclinometerConfig config;
  config.nodeId = kBowlNode;
  config.serialNumber = 777;
  config.filterLevel = 2.0f;
  config.orientation = 1;
  hub.SetInclinometerConfig(kBowlUid, config);
  hub.SetSensor(vendrak::SensorInfo(kBowlUid, true, vendrak::kCapAttitude, "bowl", "do1", true,
                                    static_cast<std::uint8_t>(kBowlNode)));
  std::atomic<std::int64_t> now{1000};
  if (vendrak::CSensorFactory::HasInstance())
    vendrak::CSensorFactory::DestroyInstance();
  vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
  struct DropFactory {
    ~DropFactory()
    {
      vendrak::CSensorFactory::DestroyInstance();
      vendrak::CSensorFactory::SetInstanceSettings({});
    }
  } dropFactory;
  vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
  const std::uint16_t dataPort = vendraktest::FreeUdpPort();
  ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        if (hub.CountOf(vendrak::kCmdAddNewSensors) > 0)
          return true;
        now += 1;
        return false;
      },
      kPatience, std::chrono::milliseconds(50)));
  ASSERT_TRUE(vendraktest::RefreshSensorList(factory, kPatience));
  vendrak::CInclinometerSensor* inclinometer =
      factory.GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(kBowlNode));
  ASSERT_NE(inclinometer, nullptr);

  XMLInclinometer entry;
  const bool had = file.ExtractRecord(entry, 0);
  entry.NodeID = kBowlNode;
  entry.Type = L"do1";
  entry.SerialNumber = 777;
  ASSERT_TRUE(had ? file.ModifyRecord(entry, 0) : file.CreateRecord(entry));
  XMLVendrak link;
  ASSERT_TRUE(file.ExtractRecord(link, 0));
  link.TcpPort = hub.ControlPort();
  link.UdpPort = dataPort;
  ASSERT_TRUE(file.ModifyRecord(link, false, 0));

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  struct DropMachine {
    std::unique_ptr<CMachine>& machine;
    ~DropMachine()
    {
      if (machine)
        machine->ShutDownEventThread(false);
      machine.reset();
      CMachineFactory::DestroyInstance();
    }
  } dropMachine{machine};
  auto* scraper = dynamic_cast<CElevatingScraper*>(machine.get());
  ASSERT_NE(scraper, nullptr);
  CSlopeSensor* cross = scraper->Bowl()->CrossSlopeSensor();
  CSlopeSensor* main = scraper->Bowl()->MainSlopeSensor();
  ASSERT_EQ(cross, scraper->HubCrossSlopeSensor());
  ASSERT_EQ(main, scraper->HubMainSlopeSensor());
  EXPECT_EQ(scraper->HubCrossSlopeSensor()->HubSensor(), inclinometer);

  // The hub's frame: the bowl's cross slope is the roll negated, its main slope the pitch.
  std::uint64_t time = 0;
  const float pitch = 0.03f, roll = -0.02f;
  const auto frame = [&] {
    hub.SendData(dataPort, vendraktest::DataFrame(vendrak::kAttitudeDataId, ++time, kBowlUid,
                                                  vendraktest::Le().f32(0).f32(pitch).f32(roll).u32(0x3000).bytes));
  };
  double crossSlope = 0.0, mainSlope = 0.0;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        frame();
        return cross->GetSlope(crossSlope) && main->GetSlope(mainSlope) && std::abs(crossSlope + roll) < 1e-6 &&
               std::abs(mainSlope - pitch) < 1e-6;
      },
      kPatience))
      << "the bowl's slopes are " << crossSlope << " and " << mainSlope;

  // Its own simulated receiver over the plane, on the machine's event thread; the simulator
  // never ticks by itself: each position is the one the test gives it.
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  CGeoSurface design(viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, 0.02, -0.01), geosurf_TIN);
  dumptrucktest::HeldTickClock held;
  GPSSimulatorSeams seams;
  seams.Clock = &held;
  seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
  scraper->SetSimulatorSeams(seams);
  ASSERT_TRUE(scraper->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(scraper->Gps());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(scraper->Bowl()->CrossSlopeSensor(), cross) << "the simulator's start rewired the bowl";
  simulator->SetSimHeading(0.0);
  scraper->SetElevationSurface(&design, false);
  ASSERT_TRUE(scraper->OpenComms() || scraper->EventThreadRunning());
  const struct {
    double north, east, above;
  } places[] = {{5000.0, 2000.0, 0.5}, {5030.5, 1985.25, -0.3}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.north);
    CGeoPoint left, right;
    double leftCutFill = 0.0, rightCutFill = 0.0;
    const bool there = testsupport::WaitFor(
        [&] {
          frame();
          CGeoPoint antenna(p.north, p.east, DesignAt(p.north, p.east) + p.above);
          simulator->ChangeSimulatorPos(antenna);
          CSingleLock between(&scraper->EventProcessingLock(), TRUE);
          scraper->Bowl()->LeftEdge(left, true, false);
          scraper->Bowl()->RightEdge(right, true, false);
          leftCutFill = scraper->LeftCutFill();
          rightCutFill = scraper->RightCutFill();
          const double middleNorth = (left.Northing() + right.Northing()) / 2.0;
          const double middleEast = (left.Easting() + right.Easting()) / 2.0;
          const double middleElevation = (left.Elevation() + right.Elevation()) / 2.0;
          // The antenna the bowl's antenna page placed: within a bowl's width of its middle.
          const double width = scraper->Bowl()->Width();
          // The bowl holds the hub's cross slope across its edges (facing north the right edge
          // lies east); with its cross slope from the sensor it controls the elevation at its
          // middle, so both edges report the plane's height above the middle.
          const double aboveMiddle = DesignAt(middleNorth, middleEast) - middleElevation;
          return std::abs(middleNorth - p.north) < width && std::abs(middleEast - p.east) < width &&
                 std::abs(right.Elevation() - left.Elevation() - width * std::sin(-roll)) < 1e-6 &&
                 std::abs(leftCutFill - aboveMiddle) < 1e-9 && std::abs(rightCutFill - aboveMiddle) < 1e-9;
        },
        kPatience);
    ASSERT_TRUE(there) << "edges at " << left.Northing() << " " << left.Easting() << " and " << right.Northing()
                       << " " << right.Easting() << " at " << left.Elevation() << " and " << right.Elevation() << ", cut/fill "
                       << leftCutFill << " and " << rightCutFill << " under designs "
                       << DesignAt(left.Northing(), left.Easting()) << " and "
                       << DesignAt(right.Northing(), right.Easting());
    // Facing north the left edge lies west of the right one, a bowl's width apart across the
    // cross slope.
    EXPECT_LT(left.Easting(), right.Easting());
    EXPECT_NEAR(std::hypot(right.Northing() - left.Northing(), right.Easting() - left.Easting()),
                scraper->Bowl()->Width() * std::cos(-roll), 1e-6);
  }
  scraper->ShutDownEventThread(false);
  scraper->SetElevationSurface(nullptr, false);
}

} // namespace

TEST_F(ElevatingScraperSetupOnX, ANewScraperOnTheHubIsReadBackWithItsBowlOnTheHubsSensors)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  const int steps = StepsTo(CElevatingScraper::StaticIdentifier(), kName);
  ASSERT_GT(steps, 0) << "the type list offers no elevating scraper after its first entry";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Scraper 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  page = Changed(page, walk, "type-chosen");
  ASSERT_GT(page.width, 0) << "the type list did not move";

  // The options page: a new scraper starts on the network receiver with no control output and no
  // sensor input; the sensor input (the third combo) goes to its last choice, the hub.
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("options");
  page = Changed(page, "Tab Tab End", "sensor-hub");
  ASSERT_GT(page.width, 0) << "the sensor input did not move to the hub";

  for (const char* leaving : {"options", "antenna", "precisions", "radio", "light bars"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  // The closing page, whose default button is Finish.
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kName;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CElevatingScraper::StaticIdentifier());
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Dostrel"));
  EXPECT_EQ(header.CurrentControlType, CString(L"None"));
  EXPECT_EQ(header.CurrentSensorInput, CString(L"Vendrak"));
  // The hub's address the options page gave the new file: the run's loopback.
  XMLVendrak hub;
  ASSERT_TRUE(file.ExtractRecord(hub, 0)) << "the file names no sensor hub";
  EXPECT_EQ(hub.IpAddr, CString(xvfbprogram::MachineNetworkOnLoopback::kHost));

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* scraper = dynamic_cast<CElevatingScraper*>(machine.get());
  ASSERT_NE(scraper, nullptr) << "the factory made no elevating scraper of the file";
  ASSERT_NE(scraper->HubCrossSlopeSensor(), nullptr);
  ASSERT_NE(scraper->HubMainSlopeSensor(), nullptr);
  EXPECT_EQ(scraper->Bowl()->CrossSlopeSensor(), scraper->HubCrossSlopeSensor());
  EXPECT_EQ(scraper->Bowl()->MainSlopeSensor(), scraper->HubMainSlopeSensor());
  EXPECT_EQ(scraper->SensorHub().IpAddr, hub.IpAddr) << "the scraper does not take the file's hub";
  machine.reset();
  CMachineFactory::DestroyInstance();
  RunOnTheHubAndTheSimulator(file);
}

TEST_F(ElevatingScraperSetupOnX, ANewRotaryMixerIsReadBackAsARotaryMixerWithItsDrum)
{
  constexpr const wchar_t* kMixer = L"Mixer 1";
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  const int steps = StepsTo(CRotaryMixer::StaticIdentifier(), kMixer);
  ASSERT_GT(steps, 0) << "the type list offers no rotary mixer after its first entry";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Mixer 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  page = Changed(page, walk, "mixer-chosen");
  ASSERT_GT(page.width, 0) << "the type list did not move";

  // No options page: the main antenna, precisions, communications, radio and light bars.
  for (const char* leaving : {"name and type", "antenna", "precisions", "comms", "radio", "light bars"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("mixer-after-") + leaving);
  }
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("mixer-after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kMixer;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CRotaryMixer::StaticIdentifier());
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kMixer, &file));
  auto* mixer = dynamic_cast<CRotaryMixer*>(machine.get());
  ASSERT_NE(mixer, nullptr) << "the factory made no rotary mixer of the file";
  EXPECT_NE(mixer->Drum(), nullptr);
  EXPECT_NE(mixer->GnssSensor(), nullptr);
  // The main antenna page's point keeps its name through the program's writing of the file, and
  // the mixer hangs its boom pivot below and behind it by the point's offsets.
  XMLImplement drum;
  drum.Name = CMixerDrum::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(drum, 0)) << "the file holds no drum";
  const XMLOffset3D* main = nullptr;
  for (const XMLOffset3D& point : drum.PointsOfInterest)
    if (point.Name == CString(CMixerDrum::kMainAntenna))
      main = &point;
  ASSERT_NE(main, nullptr) << "the drum's main antenna point lost its name";
  CGeoPoint pivot, centre;
  mixer->GetPoints(pivot, centre);
  EXPECT_DOUBLE_EQ(pivot.Northing(), -main->Ahead);
  EXPECT_DOUBLE_EQ(pivot.Easting(), -main->Right);
  EXPECT_DOUBLE_EQ(pivot.Elevation(), -main->Above);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
